// Every text of every window fits the control that shows it, in the face the
// desktop gives. CTest runs these tests in Japanese and in C.UTF-8, each with
// IPAPGothic and with Noto Sans CJK JP as the only Japanese face
// (TEMPOINK_UI_FACE names the face the windows must then use).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <cstdlib>
#include <set>

#include "gui/desktop_setup.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "gui/readme_form.h"
#include "tests/gui/form_env.h"
#include "tests/support/sample_photo.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

std::string describe(const QWidget* w, const QString& text) {
  return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// The width a text takes in the widget's font (mnemonic marks not counted
// where the widget hides them).
int textWidth(const QWidget* w, const QString& text, bool mnemonics) {
  return w->fontMetrics().size(mnemonics ? Qt::TextShowMnemonic : 0, text).width();
}

// The room a parent leaves its children: inside the frame of a group.
int parentRight(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return qobject_cast<const QGroupBox*>(parent) ? parent->width() - 2 : parent->width();
}

class TextFit {
 public:
  // Checks every shown control of the window as it is laid out now.
  void Check(QWidget* window, const std::string& where) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window) || exempt.count(w)) continue;
      if (auto* label = qobject_cast<QLabel*>(w)) checkLabel(label, where);
      if (auto* button = qobject_cast<QAbstractButton*>(w)) checkButton(button, where);
      if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty())
        fits(box, box->title(), 8 + textWidth(box, box->title(), true) + 2, box->width(), where);
      if (auto* tabs = qobject_cast<QTabBar*>(w)) checkTabs(tabs, window, where);
    }
  }
  std::set<const QWidget*> exempt;
  std::vector<std::string> clipped;

 private:
  void fits(const QWidget* w, const QString& text, int need, int have, const std::string& where) {
    if (need > have)
      clipped.push_back(where + ": " + describe(w, text) + " needs " + std::to_string(need) + " px, has " +
                        std::to_string(have));
    // Nor may its parent cut it.
    const int right = w->x() + std::min(need, w->width());
    if (w->parentWidget() && right > parentRight(w))
      clipped.push_back(where + ": " + describe(w, text) + " reaches x " + std::to_string(right) +
                        ", beyond its parent's " + std::to_string(parentRight(w)));
  }

  void checkLabel(QLabel* label, const std::string& where) {
    const QString text = label->text();
    if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText) return;
    // A panel whose tip holds its whole text may cut it short.
    if (label->toolTip() == text) return;
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') / 2 : 0;
    if (label->alignment() & Qt::AlignHCenter) indent = 0;
    const int have = label->contentsRect().width() - 2 * label->margin() - indent;
    fits(label, text, textWidth(label, text, label->buddy() != nullptr), have, where);
  }

  void checkButton(QAbstractButton* button, const std::string& where) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    const int width = textWidth(button, text, true);
    const QStyle* style = button->style();
    if (qobject_cast<QRadioButton*>(button)) {
      const int mark = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      fits(button, text, mark + width, button->width(), where);
    } else if (qobject_cast<QCheckBox*>(button)) {
      const int mark =
          style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      fits(button, text, mark + width, button->width(), where);
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
      QStyleOptionButton option;
      option.initFrom(push);
      option.text = text;
      option.icon = push->icon();
      option.iconSize = push->iconSize();
      if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
      const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
      fits(button, text, icon + width, style->subElementRect(QStyle::SE_PushButtonContents, &option, push).width(),
           where);
    } else {
      // A tool button with a text: its frame takes a few pixels each side.
      fits(button, text, width + 6, button->width(), where);
    }
  }

  void checkTabs(QTabBar* tabs, QWidget* window, const std::string& where) {
    for (int i = 0; i < tabs->count(); ++i) {
      const QString text = tabs->tabText(i);
      // A tab squeezed below its text and the style's room either side is cut.
      const int room = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
      fits(tabs, text, textWidth(tabs, text, true) + room, tabs->tabRect(i).width(), where);
      const int right = tabs->mapTo(window, tabs->tabRect(i).topRight()).x();
      if (right >= window->width())
        clipped.push_back(where + ": tab \"" + text.toStdString() + "\" ends beyond the window");
    }
  }
};

class WindowTexts : public ::testing::Test {
 protected:
  WindowTexts() {
    program.write("readme.txt", std::string("Tempoink\r\n"));
    photos.write("運動会.jpg", SamplePhoto("Canon.jpg"));
    photos.write("花火大会の夜.jpg", SamplePhoto("Nikon.jpg"));
  }
  std::unique_ptr<TMainForm> make(const std::string& settings) {
    program.write("Tempoink.ini", settings);
    MainFormEnv env = test::TestFormEnv(program.path(), ui);
    env.clock = [] { return EncodeDateTime({2024, 12, 24, 23, 59, 59}).value(); };
    env.args = {photos.file("運動会.jpg")};
    env.screen = {1280, 1024};
    auto form = std::make_unique<TMainForm>(env);
    form->show();
    form->FormActivate();
    settle();
    return form;
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void expectNothingClipped() {
    for (const std::string& c : fit.clipped) ADD_FAILURE() << c;
  }

  TempDir program, photos;
  ScriptedUi ui;
  TextFit fit;
};

TEST_F(WindowTexts, UseTheFaceOfTheDesktopTheyAreCheckedOn) {
  const char* face = std::getenv("TEMPOINK_UI_FACE");
  // CTest runs this once per desktop with the face it checks named in
  // TEMPOINK_UI_FACE; started by hand without it, there is no face to check.
  if (!face) GTEST_SKIP() << "run by CTest with TEMPOINK_UI_FACE set";
  const std::optional<QString> installed = InstalledFamily(face);
  ASSERT_TRUE(installed) << face << " is not installed";
  EXPECT_EQ(QFontInfo(UiFont()).family(), *installed);
  EXPECT_EQ(QApplication::font().family(), *installed);
}

TEST_F(WindowTexts, FitTheMainWindow) {
  for (const char* settings :
       {"[Comment]\nSelect=2\n[DateTime]\nWhen=3\n", "[Comment]\nSelect=1\n[Display]\nType=1\n"}) {
    auto form = make(settings);
    for (QWidget* hidden : {form->HideNextBtn, form->HidePrevBtn, form->HideLastBtn, form->HideTopBtn})
      fit.exempt.insert(hidden);
    fit.Check(form.get(), std::string("main window with ") + settings);
  }
  expectNothingClipped();
}

TEST_F(WindowTexts, FitEveryPageOfTheOptionsDialog) {
  auto form = make("");
  TOptionDlg dialog(form->Settings(), form->Session(), ui, form.get());
  // The font sample shows the stamp's own size, cut to the page's free part.
  fit.exempt.insert(dialog.FontLabel);
  dialog.show();
  settle();
  for (int page = 0; page < dialog.OptionBook->count(); ++page) {
    dialog.OptionBook->setCurrentIndex(page);
    settle();
    fit.Check(&dialog, "options page " + std::to_string(page));
  }
  dialog.OptionBook->setCurrentIndex(1);
  for (int look = 0; look < dialog.Style2Book->count(); ++look) {
    dialog.Style2Book->setCurrentIndex(look);
    settle();
    fit.Check(&dialog, "style page, look " + std::to_string(look));
  }
  dialog.Style2Book->setCurrentIndex(0);
  dialog.FtBtnClick();
  settle();
  fit.Check(&dialog, "style page with the colour grid");
  expectNothingClipped();
}

TEST_F(WindowTexts, FitTheCommentListTheReadMeAndTheProgressWindow) {
  auto form = make("[Comment]\nSelect=2\n");
  TPairListForm pairList({&form->Session().Comments(), [&] { return form->Session().Folder().Items(); },
                          [&] { return form->Session().DialogFolder(); }, form->SettingsPath(), &ui});
  pairList.show();
  TReadMeForm readMe(program.file("readme.txt"), &ui);
  readMe.show();
  TProgressDlg progress;
  progress.ProcessFileLabel->setText("Stamping 花火大会の夜.jpg");
  progress.show();
  settle();
  fit.Check(&pairList, "comment list");
  fit.Check(&readMe, "read-me");
  fit.Check(&progress, "progress window");
  expectNothingClipped();
}

}  // namespace
}  // namespace tempoink
