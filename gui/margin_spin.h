#pragma once
// A two-character integer box with up and down arrows, for the stamp margins:
// its value is always read clamped to 0..50 (text that is no number reads 0),
// and leaving it with a value outside that range puts the nearer bound in.

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace tempoink {

class MarginSpin : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMin = 0, kMax = 50;
  explicit MarginSpin(QWidget* parent = nullptr);

  int Value() const;
  void SetValue(int value);
  void StepBy(int step);
  // Runs on every change of the text, also from SetValue.
  std::function<void()> onChange;
  QLineEdit* edit;
  QToolButton *up, *down;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tempoink
