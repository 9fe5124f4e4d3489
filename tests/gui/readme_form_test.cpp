/*
 * Tests the read-me window through FormActivate. Each activation reloads the file only if it
 * changed, reports a missing file through the UI once, and decodes UTF-8 after a byte-order mark
 * or code page 932 without one. The shipped read-me must be UTF-8 with a mark that is not shown,
 * and a press on the middle panel closes the window.
 */
#include "gui/readme_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/sjis.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::ScriptedUi;
using test::TempDir;

// Lone CR and lone LF each become CRLF, while an existing CRLF stays one break rather than two.
TEST(TheReadMe, TurnsEveryLineBreakIntoCrLf) { EXPECT_EQ(NormaliseLineBreaks("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd"); }

TEST(TheReadMe, ReloadsOnlyAChangedFileAndReportsAMissingOne) {
  TempDir dir;
  ScriptedUi ui;
  TReadMeForm form(dir.file("readme.txt"), &ui);
  form.FormActivate();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text, "ファイル " + dir.file("readme.txt") + " は開けません.");
  std::string text;
  // Two hundred lines in code page 932, with no mark, make the memo tall enough to scroll.
  for (int i = 0; i < 200; ++i) text += "\x93\xFA\x96\x7B line " + std::to_string(i) + "\r\n";
  dir.write("readme.txt", text);
  form.resize(500, 460);
  form.FormActivate();
  EXPECT_TRUE(form.Memo1->toPlainText().startsWith("日本 line 0"));
  form.Memo1->verticalScrollBar()->setValue(30);
  // The file is unchanged, so it is not reloaded and scroll position 30 survives.
  form.FormActivate();  // unchanged: the place is kept
  EXPECT_EQ(form.Memo1->verticalScrollBar()->value(), 30);
  dir.write("readme.txt", "new\n");
  form.FormActivate();
  EXPECT_EQ(form.Memo1->toPlainText(), "new\n");
}

TEST(TheReadMe, ReadsUtf8AfterAMarkAndCodePage932WithoutOne) {
  TempDir dir;
  TReadMeForm form(dir.file("readme.txt"), nullptr);
  dir.write("readme.txt", "\xEF\xBB\xBF日本 Café ①\r\n");
  form.FormActivate();
  EXPECT_EQ(form.Memo1->toPlainText(), "日本 Café ①\n");
  dir.write("readme.txt", "\x93\xFA\x96\x7B \x87\x40\r\n");
  form.FormActivate();
  EXPECT_EQ(form.Memo1->toPlainText(), "日本 ①\n");
}

TEST(TheReadMe, IsShippedAsUtf8AfterAMark) {
  const std::string shipped = ReadAll(std::string(TEMPOINK_BUILD_DIR) + "/bin/readme.txt");
  // The file must start with the bytes EF BB BF, the rest must be valid UTF-8, and the shown text
  // must not begin with U+FEFF.
  ASSERT_EQ(shipped.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(IsValidUtf8(shipped.substr(3)));
  TReadMeForm form(std::string(TEMPOINK_BUILD_DIR) + "/bin/readme.txt", nullptr);
  form.FormActivate();
  EXPECT_TRUE(form.Memo1->toPlainText().contains("設定ファイル"));
  EXPECT_FALSE(form.Memo1->toPlainText().startsWith(QChar(0xFEFF)));
}

TEST(TheReadMe, ClosesOnAPressOnTheMiddlePanel) {
  TempDir dir;
  TReadMeForm form(dir.file("readme.txt"), nullptr);
  form.resize(500, 460);
  form.show();
  // RSB1Resize lays out the panels so Panel0's width is known. A press at half that width stays
  // inside it, while one 50 px past it closes the form.
  form.RSB1Resize();
  const int left = form.Panel0->width();
  form.RSB1MouseDown(left / 2);
  EXPECT_TRUE(form.isVisible());
  form.RSB1MouseDown(left + 50);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace tempoink
