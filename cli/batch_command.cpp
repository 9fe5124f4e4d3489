#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "app/long_path_name.h"
#include "cli/headless_session.h"
#include "cli/stamp_command.h"
#include "platform/file_identity.h"
#include "stamp/gui_application.h"

namespace tempoink {
namespace {

// Shows the batch's progress: a bar redrawn in place on a terminal, or one
// line a step otherwise; Ctrl+C asks the session to stop after the file.
class BatchView : public NoteView {
 public:
  BatchView(std::ostream& err, bool bar) : NoteView(err), m_bar(bar) {}
  PhotoSession* session = nullptr;

  void ShowProgress(int maximum) override { m_max = maximum; }
  void Progress(const std::string& label, int position) override {
    if (m_bar) {
      const int width = 30;
      const int done = m_max > 0 ? position * width / m_max : 0;
      m_err << "\r[" << std::string(static_cast<std::size_t>(done), '#')
            << std::string(static_cast<std::size_t>(width - done), '.') << "] " << position << "/" << m_max << " "
            << label.substr(0, 40) << "\x1b[K" << std::flush;
    } else {
      m_err << label << "\n";
    }
  }
  void HideProgress() override {
    if (m_bar) m_err << "\n";
  }
  void ProcessEvents() override {
    if (g_interrupted && session) session->CancelFlag = true;
  }

 private:
  bool m_bar;
  int m_max = 0;
};

void onInterrupt(int) { g_interrupted = 1; }

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progressBar) {
  std::string settingsPath;
  std::vector<std::string> folders;
  bool lossless = false;
  // Photos worked on at once: one a core unless told.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settingsPath = args[++i];
    } else if (args[i] == "--lossless") {
      lossless = true;
    } else if (args[i] == "--jobs" || args[i] == "-j") {
      char* end = nullptr;
      const long value = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
      if (i + 1 >= args.size() || *end != '\0' || value < 1 || value > 256) {
        err << "tempoink-cli batch: --jobs needs a number from 1 to 256\n";
        return 2;
      }
      jobs = static_cast<int>(value);
      ++i;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      err << "tempoink-cli batch: unknown option " << args[i] << "\n";
      return 2;
    } else {
      folders.push_back(args[i]);
    }
  }
  if (folders.size() != 2) {
    err << "Usage: tempoink-cli batch [--settings INI] [--jobs N] [--lossless] SRC_DIR DEST_DIR\n";
    return 2;
  }
  for (const std::string& f : folders)
    if (!IsFolder(f)) {
      err << "tempoink-cli batch: " << f << " is not a folder\n";
      return 2;
    }
  auto withSeparator = [](std::string f) { return f.back() == '/' ? f : f + '/'; };
  const std::string source = withSeparator(folders[0]), destination = withSeparator(folders[1]);

  EnsureGuiApplication();
  std::optional<AppSettings> loaded = LoadCommandSettings(settingsPath, "batch", err);
  if (!loaded) return 1;
  AppSettings settings = std::move(*loaded);
  if (lossless) settings.JpegLossless = true;
  HeadlessUi ui(err);
  ui.saveFolder = destination;
  BatchView view(err, progressBar);
  PhotoSession session(settings, ui, view, [] { return NowLocal(); });
  session.KeepSourceCopy = false;
  session.BatchJobs = jobs;
  session.DecodePixels = false;
  view.session = &session;
  session.OpenDialogFileName = source;
  session.settings.FileOpenFolder = source;
  session.Flist.Read(source);
  session.comments.Reset(session.Flist.Items());

  g_interrupted = 0;
  auto previous = std::signal(SIGINT, onInterrupt);
  const PhotoSession::BatchResult result = session.StampFolderBtnClick();
  std::signal(SIGINT, previous);

  if (result.refused) {
    err << "tempoink-cli batch: nothing stamped: the font cannot show the comment\n";
    return 1;
  }
  for (const std::string& name : result.notSaved) err << "tempoink-cli batch: " << source << name << ": not saved\n";
  const int total = result.total + static_cast<int>(session.Flist.Irregular().size());
  out << result.processed << " of " << total << " photos stamped and saved, " << result.failed << " not saved"
      << (result.cancelled ? ", stopped by request" : "") << "\n";
  return result.failed == 0 && !result.cancelled ? 0 : 1;
}

}  // namespace tempoink
