// The folder batch of the desktop program: every photo of the cursor's
// folder through the batch runner, shown in the progress window and the
// view as it goes; the last photo stays the current one.
#include <algorithm>
#include <initializer_list>

#include "app/batch_runner.h"
#include "app/folder_tree.h"
#include "app/messages.h"
#include "app/photo_session.h"
#include "app/photo_stamp.h"
#include "app/run_folders.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"

namespace tempoink {
namespace {

// Photos left alone are named one by one up to this many, then counted.
constexpr std::size_t kSkippedNamed = 10;

}  // namespace

// What the folder batch shows: the progress window's steps, the messages in
// the order of the folder list, each photo in the view as it is saved.
class PhotoSession::FolderBatchView : public BatchObserver {
 public:
  FolderBatchView(PhotoSession& session, const std::string& source, const std::string& destination)
      : m_session(session), m_source(source), m_destination(destination) {}

  void StepStarted(int index, BatchStep step, const std::string& name) override {
    SessionView& view = m_session.m_view;
    // The title names the file being read, then the file being written.
    if (step == BatchStep::Load) view.SetCaption(std::string("Tempoink - ") + m_source + name);
    if (step == BatchStep::Save) view.SetCaption(std::string("Tempoink - ") + m_destination + name);
    view.Progress(StepLabel(step, name), StepProgress(index, step));
  }
  void Message(int, const Failure& message) override {
    // A save short of space asks the run to stop, as any save does.
    if (message.kind == FailureKind::NoDiskSpace) m_session.m_cancel = true;
    m_session.show(message);
  }
  void PhotoStamped(int, DocumentState& photo) override {
    // The photo becomes the current one, as if loaded and stamped by hand.
    PhotoSession& s = m_session;
    s.m_doc = std::move(photo);
    s.m_restampAgreed = false;
    if (s.m_doc.Stamp) KeepStampSize(s.m_settings.Font, s.m_doc.Stamp->font);
    s.m_view.SetCaption(std::string("Tempoink - ") + s.m_doc.FileName);
    s.showPhotoSize();
    s.m_view.SetStatusPanel(5, std::to_string(s.m_doc.SourceQuality));
    s.showStampText();
    s.m_view.RefreshView();
    s.m_view.RepaintPicture();
  }
  void PhotoDone(int, const JobResult& result) override {
    PhotoSession& s = m_session;
    if (!result.note.empty()) s.m_view.StatusNote(result.note);
    if (result.saved && result.saved->stamped) s.m_stampedPhotoSaved = true;
    // The current photo's file is now the one written.
    if (result.saved && result.saved->replacedSource && result.saved->written && s.m_doc.FileName == result.source)
      s.m_doc.SourceSnapshot = result.saved->written;
    // Written or not, the stamp is no longer waiting to be saved.
    s.m_doc.Stamped = false;
  }
  void PhotoSkipped(int index, const SkippedPhoto& photo) override {
    // A photo left alone takes its three steps at once.
    m_session.m_view.Progress(
        std::string(photo.why == SkipReason::SameFileAgain ? "Skip (named twice) " : "Skip (already stamped) ") +
            NamePart(photo.source),
        StepProgress(index, BatchStep::Save));
  }
  void Breathe() override { m_session.m_view.ProcessEvents(); }
  // The cancel button, a save short of space, or a stop signal (when the
  // window has installed platform/stop_signals.h for the run).
  bool CancelRequested() override { return m_session.m_cancel || StopSignals::Requested(); }

 private:
  PhotoSession& m_session;
  std::string m_source, m_destination;
};

PhotoSession::BatchResult PhotoSession::StampFolder() {
  if (correctionRefused()) {
    BatchResult refused;
    refused.refused = true;
    return refused;
  }
  // Every comment the run could stamp must fit the font.
  if (const std::optional<Failure> why = CommentsFontFailure(m_settings, m_comments)) {
    m_ui.MessageBox(msg::kCommentFont, msg::kTitle, MsgButtons::Ok, MsgIcon::Information, why->detail);
    m_view.RepaintPicture();
    BatchResult refused;
    refused.refused = true;
    return refused;
  }

  // The folder choice, with the check box that takes the subfolders too.
  FileDialogRequest request = saveDialogRequest();
  request.checkBox = msg::kSubfoldersBox;
  request.checked = m_settings.FileSubfolders;
  const std::optional<FileDialogResult> chosen = m_ui.SaveFile(request);
  if (!chosen) return {};
  const std::string destination = FolderPart(chosen->path);
  m_settings.FileSaveFolder = destination;
  m_settings.FileSubfolders = chosen->checked;

  // The folder's photos, or those of its whole tree, each output under its
  // relative folder (made as needed); a photo of a subfolder has no row in
  // the comment list, which is this folder's.
  const std::string source = FolderPart(m_cursor);
  m_folder.Read(source);
  BatchPlan plan;
  std::vector<std::string> outputFolders{destination};
  if (m_settings.FileSubfolders) {
    plan = PlanTreeBatch(source, WalkFolderTree(source, destination), destination);
    for (BatchItem& item : plan.items)
      item.listPosition = FolderPart(item.source) == source ? m_folder.IndexOf(NamePart(item.source)) : -1;
    outputFolders = PlanDestinations(plan);
    if (const std::string why = MakeFolders(outputFolders); !why.empty()) {
      show(Failure{FailureKind::CannotSave, msg::kCannotMakeFolder, why});
      m_view.RepaintPicture();
      BatchResult refused;
      refused.refused = true;
      return refused;
    }
  } else {
    plan = PlanFolderBatch(source, m_folder, destination);
  }

  // No other run writes into the destination folders meanwhile.
  Result<FolderClaim> claim =
      ClaimRunFolders(outputFolders.empty() ? std::vector<std::string>{destination} : outputFolders);
  if (!claim) {
    show(claim.failure());
    m_view.RepaintPicture();
    BatchResult busy;
    busy.busy = true;
    return busy;
  }

  BatchResult result;
  // Files named like photos that are not regular files count as not saved.
  for (const std::string& path : plan.irregular) {
    ++result.failed;
    result.notSaved.push_back(NamePart(path));
  }
  const int n = static_cast<int>(plan.items.size());
  if (n == 0) return result;

  LongCommand running(*this);
  m_view.ShowProgress(3 * n);
  m_cancel = false;
  result.total = n;
  FolderBatchView observer(*this, source, destination);
  BatchRunner runner(makeJob(), m_ledger, m_batchJobs, StampedPhotosRule(m_settings));
  const BatchSummary summary = runner.Run(plan.items, observer);
  m_view.HideProgress();
  // The last photo of this folder that was worked on becomes the current
  // one (the first of the folder when none was).
  int last = std::min(summary.last, static_cast<int>(plan.items.size()) - 1);
  while (last >= 0 && FolderPart(plan.items[static_cast<std::size_t>(last)].source) != source) --last;
  if (last >= 0)
    m_cursor = plan.items[static_cast<std::size_t>(last)].source;
  else if (m_folder.Count() > 0)
    m_cursor = source + m_folder[0];
  UpdateNavButtons();
  // The window names the photo it shows, not the file written last.
  if (m_doc.Loaded) m_view.SetCaption(std::string("Tempoink - ") + m_doc.FileName);
  m_view.RepaintPicture();
  result.processed = summary.processed;
  result.skipped = static_cast<int>(summary.skipped.size());
  result.cancelled = summary.cancelled;
  result.failed += static_cast<int>(summary.notSaved.size());
  for (const NotSaved& photo : summary.notSaved) result.notSaved.push_back(NamePart(photo.source));
  // The summary box at the end also says where numbered backups went and
  // which photos were left alone.
  std::vector<std::string> lines = summary.notices;
  if (summary.skipped.size() <= kSkippedNamed) {
    for (const SkippedPhoto& photo : summary.skipped)
      lines.push_back(photo.source +
                      (photo.why == SkipReason::SameFileAgain ? msg::kSkippedTwice : msg::kSkippedStamped));
  } else {
    if (const int stamped = summary.Skipped(SkipReason::AlreadyStamped); stamped > 0)
      lines.push_back("スタンプ済みの " + std::to_string(stamped) + " 枚はそのままにしました");
    if (const int twice = summary.Skipped(SkipReason::SameFileAgain); twice > 0)
      lines.push_back("二度指定された " + std::to_string(twice) + " 枚は一度だけスタンプしました");
  }
  const int notReached = n - summary.processed - static_cast<int>(summary.notSaved.size()) - result.skipped;
  m_ui.MessageBox(BatchSummaryText(result, notReached, lines), msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
  return result;
}

std::string BatchSummaryText(const PhotoSession::BatchResult& result, int notReached,
                             const std::vector<std::string>& notices) {
  auto fill = [](std::string text, std::initializer_list<int> values) {
    int k = 1;
    for (const int value : values) {
      const std::string mark = "%" + std::to_string(k++);
      text.replace(text.find(mark), mark.size(), std::to_string(value));
    }
    return text;
  };
  std::string text = result.cancelled ? msg::kBatchCancelled : msg::kBatchDone;
  text += "\r" + fill(msg::kBatchCounts, {result.processed, result.skipped, result.failed});
  if (notReached > 0) text += "\r" + fill(msg::kBatchNotReached, {notReached});
  if (!result.notSaved.empty()) {
    // The names that did not make it, the first ten of them.
    constexpr std::size_t kNamesShown = 10;
    text += std::string("\r") + msg::kBatchNotSaved;
    for (std::size_t i = 0; i < result.notSaved.size() && i < kNamesShown; ++i) text += "\r  " + result.notSaved[i];
    if (result.notSaved.size() > kNamesShown)
      text += "\r  " + fill(msg::kBatchMoreNotSaved, {static_cast<int>(result.notSaved.size() - kNamesShown)});
  }
  for (const std::string& line : notices) text += "\r" + line;
  return text;
}

}  // namespace tempoink
