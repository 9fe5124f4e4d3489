// The folder batch: every photo of the folder loaded, stamped and saved into
// one destination, in the order of the folder list. With more than one job,
// photos are loaded, stamped and encoded on worker threads while this
// thread decides each output's name and writes it, in the order of the
// list, exactly as the plain loop does: the files are the same either way.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "app/long_path_name.h"
#include "app/photo_session.h"
#include "stamp/stamp_layout.h"

namespace tempoink {
namespace {

// A worker's messages, kept to be shown in the order of the folder list.
class MessageLog : public UiSeam {
 public:
  struct Message {
    enum Kind { Box, Notice, Error } kind;
    std::string text, title;
    MsgButtons buttons;
    MsgIcon icon;
  };
  std::vector<Message> messages;

  MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
    messages.push_back({Message::Box, text, title, buttons, icon});
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
  }
  void ShowMessage(const std::string& text) override { messages.push_back({Message::Notice, text, {}, {}, {}}); }
  void ShowError(const std::string& text) override { messages.push_back({Message::Error, text, {}, {}, {}}); }
  std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<uint32_t> PickColor(uint32_t) override { return std::nullopt; }
  bool OpenUrl(const std::string&) override { return false; }

  void ReplayTo(UiSeam& ui) const {
    for (const Message& m : messages) {
      if (m.kind == Message::Box) ui.MessageBox(m.text, m.title, m.buttons, m.icon);
      if (m.kind == Message::Notice) ui.ShowMessage(m.text);
      if (m.kind == Message::Error) ui.ShowError(m.text);
    }
  }
};

}  // namespace

// One photo as a worker left it: loaded, stamped and encoded (or how far it
// got), with what it would have shown.
struct PhotoSession::BatchPhoto {
  bool loaded = false;
  bool stamped = false;
  std::vector<MessageLog::Message> messages;
  DocumentState doc;
  StampFont font;
  PreparedSave save;
};

bool PhotoSession::commentsFitFont() const {
  // Every comment the run could stamp must fit the font.
  bool fit = true;
  if (settings.CommentSelect == 1) fit = CanShowComment(settings.CommentComMessage, settings.Font.Charset);
  if (settings.CommentSelect == 2)
    for (const std::string& c : comments.Comments()) fit = fit && CanShowComment(c, settings.Font.Charset);
  return fit;
}

PhotoSession::BatchResult PhotoSession::StampFolderBtnClick() {
  if (!commentsFitFont()) {
    ui.MessageBox(msg::kCommentFont, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
    view.RepaintPicture();
    BatchResult refused;
    refused.refused = true;
    return refused;
  }

  const std::optional<FileDialogResult> chosen = ui.SaveFile(saveDialogRequest());
  if (!chosen) return {};
  const std::string destination = FolderPart(chosen->path);
  settings.FileSaveFolder = destination;

  const std::string source = FolderPart(OpenDialogFileName);
  Flist.Read(source);
  const int n = Flist.Count();
  BatchResult result;
  // Files named like photos that are not regular files count as not saved.
  for (const std::string& name : Flist.Irregular()) {
    ++result.failed;
    result.notSaved.push_back(name);
  }
  if (n == 0) return result;

  LongCommand running(*this);
  std::vector<std::string> sources;
  for (const std::string& name : Flist.Items()) sources.push_back(source + name);
  ledger.BeginRun(sources);
  m_inBatch = true;
  m_batchNotices.clear();
  view.ShowProgress(3 * n);
  CancelFlag = false;
  result.total = n;
  const int last = BatchJobs > 1 && n > 1 ? runParallelBatch(source, destination, result)
                                          : runPlainBatch(source, destination, result);
  ledger.EndRun();
  m_inBatch = false;
  view.HideProgress();
  OpenDialogFileName = source + Flist[last];
  UpdateNavButtons();
  view.RepaintPicture();
  if (!m_batchNotices.empty()) {
    std::string text;
    for (const std::string& line : m_batchNotices) text += (text.empty() ? "" : "\r") + line;
    ui.MessageBox(text, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
  }
  return result;
}

int PhotoSession::runPlainBatch(const std::string& source, const std::string& destination, BatchResult& result) {
  const int n = Flist.Count();
  int last = 0;
  for (int i = 0; i < n; ++i) {
    view.ProcessEvents();
    if (CancelFlag) {
      result.cancelled = true;
      continue;
    }
    const std::string name = Flist[i];
    view.Progress("Load from " + name, 3 * i + 1);
    last = i;
    auto notSaved = [&] {
      ++result.failed;
      result.notSaved.push_back(name);
    };
    // A file that did not load is neither stamped nor saved: the photo
    // loaded before it must not be saved under its name.
    if (!LoadPhoto(source + name)) {
      notSaved();
      continue;
    }
    view.ProcessEvents();
    view.Progress("Stamping " + name, 3 * i + 2);
    if (!StampOneBtnClick()) {
      notSaved();
      continue;
    }
    view.ProcessEvents();
    view.RepaintPicture();
    const std::string out = RunTargetName(destination);
    view.Progress("Save to " + out, 3 * i + 3);
    SaveImage(destination + out);
    if (m_lastSaveFailed)
      notSaved();
    else
      ++result.processed;
    view.ProcessEvents();
  }
  return last;
}

int PhotoSession::runParallelBatch(const std::string& source, const std::string& destination, BatchResult& result) {
  const int n = Flist.Count();
  const int jobs = std::min(BatchJobs, n);
  // The batch works on a copy of the settings taken now. A photo may be
  // started only while fewer than `window` photos are alive (being worked
  // on, or waiting for their turn). A finished photo waiting for its turn
  // holds only its encoded file when nobody will look at it, so the workers
  // may then run a turn ahead; otherwise memory stays that of `jobs` photos.
  const AppSettings startSettings = settings;
  const int window = KeepSourceCopy ? jobs : 2 * jobs;
  std::mutex lock;
  std::condition_variable changed;
  std::map<int, BatchPhoto> done;
  int nextToStart = 0, nextToCommit = 0;
  bool stopStarting = false;

  auto work = [&] {
    AppSettings mine = startSettings;
    MessageLog log;
    SessionView quiet;
    PhotoSession worker(mine, log, quiet, now);
    worker.Flist = Flist;
    worker.comments = comments;
    worker.PickerDate = PickerDate;
    worker.PickerTime = PickerTime;
    worker.TimePattern = TimePattern;
    worker.KeepSourceCopy = KeepSourceCopy;
    worker.DecodePixels = DecodePixels;
    for (;;) {
      int i;
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stopStarting || nextToStart >= n || nextToStart - nextToCommit < window; });
        if (stopStarting || nextToStart >= n) return;
        i = nextToStart++;
      }
      BatchPhoto photo;
      worker.doc = DocumentState();
      log.messages.clear();
      try {
        photo.loaded = worker.LoadPhoto(source + Flist[i]);
        photo.stamped = photo.loaded && worker.StampOneBtnClick();
        if (photo.stamped) photo.save = worker.PrepareSave();
      } catch (const std::exception& e) {
        // What would end the command in the plain loop ends this photo.
        log.ShowError(std::string(e.what()) + ".");
        photo.stamped = false;
      }
      photo.doc = std::move(worker.doc);
      if (!KeepSourceCopy) {
        // Nobody will look at it: only the encoded photo waits for its turn.
        photo.doc.WorkBitmap.Clear();
        photo.doc.SourceBitmap.Clear();
        photo.doc.SourceJpeg.reset();
      }
      photo.font = mine.Font;
      photo.messages = std::move(log.messages);
      std::lock_guard<std::mutex> hold(lock);
      done.emplace(i, std::move(photo));
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w) workers.emplace_back(work);

  int last = 0;
  for (int i = 0; i < n; ++i) {
    std::optional<BatchPhoto> photo;
    for (;;) {
      view.ProcessEvents();
      std::unique_lock<std::mutex> hold(lock);
      if (CancelFlag && !stopStarting) {
        // Cancelling stops the starting of photos; those under way finish.
        stopStarting = true;
        changed.notify_all();
      }
      if (const auto found = done.find(i); found != done.end()) {
        photo = std::move(found->second);
        done.erase(found);
        break;
      }
      if (stopStarting && i >= nextToStart) break;
      changed.wait_for(hold, std::chrono::milliseconds(20));
    }
    if (!photo) {
      result.cancelled = true;
      break;
    }
    last = i;
    commitBatchPhoto(i, *photo, destination, result);
    std::lock_guard<std::mutex> hold(lock);
    nextToCommit = i + 1;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stopStarting = true;
    changed.notify_all();
  }
  for (std::thread& t : workers) t.join();
  if (CancelFlag && last + 1 < n) result.cancelled = true;
  return last;
}

void PhotoSession::commitBatchPhoto(int i, BatchPhoto& photo, const std::string& destination, BatchResult& result) {
  // Everything that touches shared state happens here, in the order of the
  // folder list: the messages, the progress, the output's name, the write.
  const std::string name = Flist[i];
  auto notSaved = [&] {
    ++result.failed;
    result.notSaved.push_back(name);
  };
  view.Progress("Load from " + name, 3 * i + 1);
  MessageLog replay;
  replay.messages = std::move(photo.messages);
  replay.ReplayTo(ui);
  if (!photo.loaded) {
    notSaved();
    return;
  }
  // The photo becomes the session's own, as the plain loop leaves it.
  doc = std::move(photo.doc);
  settings.Font = photo.font;
  view.SetCaption(std::string("Tempoink - ") + doc.FileName);
  view.Progress("Stamping " + name, 3 * i + 2);
  if (!photo.stamped) {
    notSaved();
    return;
  }
  view.RefreshView();
  const std::string out = RunTargetName(destination);
  view.Progress("Save to " + out, 3 * i + 3);
  CommitSave(destination + out, photo.save);
  if (m_lastSaveFailed)
    notSaved();
  else
    ++result.processed;
  // The status bar describes the photo now shown; its stamp date stays the
  // one it was stamped and named with.
  const TDateTime stampDate = doc.StampDate;
  view.SetStatusPanel(3, std::to_string(doc.WorkBitmap.Width()) + "x" + std::to_string(doc.WorkBitmap.Height()));
  view.SetStatusPanel(5, std::to_string(doc.SourceQuality));
  MakeStampText();
  doc.StampDate = stampDate;
}

}  // namespace tempoink
