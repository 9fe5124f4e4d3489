/*
 * Checks StreamUi, which a run without a user talks to. Each message or error becomes one "title:
 * text" line, with any reason in parentheses. A yes/no question gets No, an Ok box gets Ok, and a
 * save dialog gives no file. It also checks ScriptedUi from the test support, which answers from
 * queues and records each dialog shown.
 */
#include "platform/ui_seam.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/scripted_ui.h"

namespace tempoink {
namespace {

TEST(AnUnwatchedRun, WritesEveryMessageAndAnswersNoToQuestions) {
  std::ostringstream out;
  StreamUi ui(out);
  EXPECT_EQ(ui.MessageBox("保存しますか？", "Tempoink", MsgButtons::YesNo, MsgIcon::Information), MsgAnswer::No);
  EXPECT_EQ(ui.MessageBox("a を読み込めません", "Tempoink", MsgButtons::Ok, MsgIcon::Information), MsgAnswer::Ok);
  ui.ShowError("broken.");
  EXPECT_FALSE(ui.SaveFile({}));
  EXPECT_EQ(out.str(), "Tempoink: 保存しますか？\nTempoink: a を読み込めません\nTempoink: broken.\n");
}

TEST(AnUnwatchedRun, WritesTheReasonAfterTheMessage) {
  std::ostringstream out;
  StreamUi ui(out);
  ui.MessageBox("a.jpg を読み込めません", "Tempoink", MsgButtons::Ok, MsgIcon::Information,
                "Corrupt JPEG data: bad Huffman code");
  EXPECT_EQ(out.str(), "Tempoink: a.jpg を読み込めません (Corrupt JPEG data: bad Huffman code)\n");
}

TEST(AScriptedUi, AnswersFromItsQueuesAndRecordsWhatWasShown) {
  test::ScriptedUi ui;
  ui.answers.push_back(MsgAnswer::Yes);
  ui.fileAnswers.push_back(FileDialogResult{"/tmp/x.jpg", 1});
  EXPECT_EQ(ui.MessageBox("q", "Tempoink", MsgButtons::YesNo, MsgIcon::Information), MsgAnswer::Yes);
  // With the answer queue empty, a question is answered No.
  EXPECT_EQ(ui.MessageBox("q", "Tempoink", MsgButtons::YesNo, MsgIcon::Information), MsgAnswer::No);
  EXPECT_EQ(ui.OpenFile({"", "/tmp/", "", "", 1, "jpg"})->path, "/tmp/x.jpg");
  EXPECT_FALSE(ui.OpenFile({}));
  // Two message boxes and two open dialogs were shown, and an open dialog is recorded with its
  // folder as text.
  ASSERT_EQ(ui.shown.size(), 4u);
  EXPECT_EQ(ui.shown[2].kind, "open");
  EXPECT_EQ(ui.shown[2].text, "/tmp/");
  ui.MessageBox("a を保存できませんでした", "Tempoink", MsgButtons::Ok, MsgIcon::Information, "why");
  EXPECT_EQ(ui.Last().detail, "why");
}

}  // namespace
}  // namespace tempoink
