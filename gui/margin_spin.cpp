/*
 * Builds a two-character number box beside up and down arrow buttons. The arrows, and leaving the
 * box with an out-of-range number, both go through SetValue, which clamps the value to kMin..kMax
 * and writes it back as text, so onChange fires for them just as it does for typing.
 */
#include "gui/margin_spin.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tempoink {

MarginSpin::MarginSpin(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit = new QLineEdit(this);
  edit->setMaxLength(2);
  // The validator lets a sign through, so text such as "-5" or a lone "-" can stand until focus
  // leaves.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[-+0-9]{0,2}"), edit));
  layout->addWidget(edit, 1);
  auto* arrows = new QVBoxLayout();
  arrows->setSpacing(0);
  up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  up->setFixedSize(13, 11);
  down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  down->setFixedSize(13, 11);
  arrows->addWidget(up);
  arrows->addWidget(down);
  layout->addLayout(arrows);
  connect(edit, &QLineEdit::textChanged, this, [this] {
    if (onChange) onChange();
  });
  connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
  edit->installEventFilter(this);
}

int MarginSpin::Value() const {
  bool ok = false;
  const int v = edit->text().toInt(&ok);
  // Out-of-range numbers read clamped, so "99" gives 50 and "-5" gives 0; empty text or a lone
  // sign is no number and reads 0.
  return ok ? std::clamp(v, kMin, kMax) : 0;
}

void MarginSpin::SetValue(int value) { edit->setText(QString::number(std::clamp(value, kMin, kMax))); }

// Steps start from the clamped value: up from "99" gives 50 + 1 = 51, which is clamped to 50.
void MarginSpin::StepBy(int step) { SetValue(Value() + step); }

bool MarginSpin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit && event->type() == QEvent::FocusOut) {
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    // Only a parsed number out of range is rewritten; empty text or a lone sign stays as typed.
    if (ok && (v < kMin || v > kMax)) SetValue(v);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tempoink
