#include "cli/watch_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "app/batch_runner.h"
#include "app/folder_tree.h"
#include "app/gui_application.h"
#include "app/watch_book.h"
#include "app/watch_journal.h"
#include "cli/headless_run.h"
#include "output/stamp_mark.h"
#include "platform/file_identity.h"
#include "platform/folder_watch.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"

namespace tempoink {
namespace {

using Clock = WatchBook::Clock;

std::string withSeparator(std::string f) { return f.back() == '/' ? f : f + '/'; }

std::optional<long> numberOption(const std::string& text, long low, long high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// The watch itself: the folders watched, the book of photos, the job.
class Watch : public TerminalObserver {
 public:
  Watch(const StampJob& job, int jobs, std::chrono::milliseconds settle, std::string source, std::string destination,
        bool recursive, std::ostream& out, std::ostream& err)
      : TerminalObserver(err),
        m_job(job),
        m_jobs(jobs),
        m_settle(settle),
        m_source(std::move(source)),
        m_destination(std::move(destination)),
        m_recursive(recursive),
        m_out(out),
        m_book(settle),
        m_journal(m_destination) {}

  // Watches until a stop signal; false when the folder cannot be watched.
  bool Run() {
    if (!m_watch.Problem().empty()) {
      m_err << "tempoink-cli watch: cannot watch folders: " << m_watch.Problem() << "\n";
      return false;
    }
    // Watched first, then looked through: nothing arrives unseen between.
    if (!watchTree(m_source, true)) return false;
    while (!StopSignals::Requested()) {
      for (const FolderEvent& e : m_watch.Wait(200)) {
        if (e.overflow) {
          watchTree(m_source, false);
        } else if (NamePart(e.path).rfind('.', 0) == 0) {
          continue;  // hidden: temporaries, the lock, the journal
        } else if (e.folder) {
          if (m_recursive && !SameDirectory(e.path, m_destination)) watchTree(e.path + "/", false);
        } else if (FolderList::IsPhotoName(NamePart(e.path))) {
          found(e.path, Clock::now(), false);
        }
      }
      stampReady();
    }
    return true;
  }

  void Summary() {
    m_out << m_stamped << " photos stamped and saved, " << m_failing.size() << " not saved";
    if (m_leftAlone > 0) m_out << ", " << m_leftAlone << " already stamped (left alone)";
    m_out << ", stopped by request\n";
    for (const std::string& path : m_failing)
      m_err << "tempoink-cli watch: " << path << ": not saved (tried again when it changes)\n";
  }

  // The batch runner's observer: each photo and its output named.
  void PhotoDone(int index, const JobResult& result) override {
    TerminalObserver::PhotoDone(index, result);
    const WatchBook::ReadyPhoto& photo = m_running[static_cast<std::size_t>(index)];
    if (result.ok()) {
      m_out << photo.path << " -> " << result.saved->path << std::endl;
      ++m_stamped;
      if (const std::optional<FileSnapshot> written = SnapshotOfPath(result.saved->path))
        m_written[FileKey(result.saved->path)] = *written;
      m_failing.erase(photo.path);
      m_book.Done(photo.path, photo.snapshot);
      if (!m_journal.Record(relative(photo.path, m_source), photo.snapshot,
                            relative(result.saved->path, m_destination)))
        m_err << "tempoink-cli watch: " << m_destination << ".tempoink.watch cannot be written\n";
    } else {
      m_failing.insert(photo.path);
      if (m_book.Failed(photo.path, photo.snapshot) && result.failure)
        m_err << "tempoink-cli watch: " << photo.path << ": not saved: " << result.failure->Reason()
              << " (tried again when it changes)" << std::endl;
    }
  }
  void PhotoSkipped(int index, const SkippedPhoto&) override {
    const WatchBook::ReadyPhoto& photo = m_running[static_cast<std::size_t>(index)];
    m_book.Done(photo.path, photo.snapshot);
  }
  // Messages are said once a photo, by PhotoDone.
  void Message(int, const Failure&) override {}

 private:
  static std::string relative(const std::string& path, const std::string& root) {
    return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
  }

  // Watches folder (and, watching subfolders, every folder under it) and
  // takes every photo there. `start`: what is there arrived while no watch
  // ran, and is ready at once unless it is still changing.
  bool watchTree(const std::string& folder, bool start) {
    std::vector<TreeFolder> tree;
    if (m_recursive) {
      tree = WalkFolderTree(folder, m_destination);
    } else {
      tree.push_back({});
      tree.back().listing.Read(folder);
    }
    for (TreeFolder& f : tree) {
      if (const std::string why = m_watch.Add(folder + f.relative); !why.empty()) {
        m_err << "tempoink-cli watch: cannot watch " << why << "\n";
        if (start && f.relative.empty()) return false;
      }
      // Listed again once watched: a photo that came meanwhile is not missed.
      f.listing.Read(folder + f.relative);
    }
    const Clock::time_point now = Clock::now();
    for (const TreeFolder& f : tree)
      for (const std::string& name : f.listing.Items()) found(folder + f.relative + name, now, true);
    return true;
  }

  void found(const std::string& path, Clock::time_point at, bool maybeQuiet) {
    const std::optional<FileSnapshot> snapshot = SnapshotOfPath(path);
    if (!snapshot || !IsRegularFile(path)) return;
    bool quiet = false;
    if (maybeQuiet) {
      const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(snapshot->mtimeSeconds));
      quiet = std::chrono::system_clock::now() - written > m_settle + std::chrono::seconds(1);
    }
    m_book.Arrived(path, *snapshot, at, quiet);
  }

  // Done before: stamped by this program (an output of an in-place watch,
  // a photo stamped before), or stamped into the destination by an earlier
  // watch, its output still there with the mark. A BMP output carries no
  // mark: it is known as this watch wrote it, or as an output the journal
  // names.
  bool doneBefore(const WatchBook::ReadyPhoto& photo) {
    // An output of this watch, written into the folder watched, is never
    // taken again as it was written; another photo under its name later is.
    if (const auto written = m_written.find(FileKey(photo.path));
        written != m_written.end() && written->second == photo.snapshot)
      return true;
    const bool marked = FileHasStampMark(photo.path);
    if (marked && !m_job.Settings().FileRestamp) {
      ++m_leftAlone;
      return true;
    }
    const bool bmp = LowerExtension(photo.path) == ".bmp";
    if (!marked && bmp && inPlace() && m_journal.IsOutput(relative(photo.path, m_destination))) return true;
    const std::optional<std::string> output = m_journal.OutputOf(relative(photo.path, m_source), photo.snapshot);
    if (!output) return false;
    const std::string there = m_destination + *output;
    return FileHasStampMark(there) || (LowerExtension(there) == ".bmp" && IsRegularFile(there));
  }
  // The watch writes into the folder it watches (or one below it).
  bool inPlace() const { return m_destination.compare(0, m_source.size(), m_source) == 0; }

  void stampReady() {
    std::vector<WatchBook::ReadyPhoto> ready = m_book.Ready(Clock::now(), SnapshotOfPath);
    m_running.clear();
    std::vector<BatchItem> items;
    for (WatchBook::ReadyPhoto& photo : ready) {
      if (doneBefore(photo)) {
        m_book.Done(photo.path, photo.snapshot);
        continue;
      }
      const std::string folder = m_destination + FolderPart(relative(photo.path, m_source));
      if (const std::string why = MakeFolders({folder}); !why.empty()) {
        m_failing.insert(photo.path);
        if (m_book.Failed(photo.path, photo.snapshot))
          m_err << "tempoink-cli watch: " << photo.path << ": not saved: cannot make the folder " << why << "\n";
        continue;
      }
      // Numbered in the order the watch takes them.
      items.push_back({photo.path, folder, -1, {}, ++m_taken});
      m_running.push_back(std::move(photo));
    }
    if (items.empty()) return;
    BatchRunner runner(m_job, m_ledger, m_jobs);
    // Photos not started because of a stop are taken by the next watch.
    const BatchSummary summary = runner.Run(items, *this);
    for (const std::string& notice : summary.notices) m_err << "tempoink-cli watch: " << notice << "\n";
  }

  const StampJob& m_job;
  int m_jobs;
  std::chrono::milliseconds m_settle;
  std::string m_source, m_destination;
  bool m_recursive;
  std::ostream& m_out;
  FolderWatch m_watch;
  WatchBook m_book;
  WatchJournal m_journal;
  SaveLedger m_ledger;
  std::vector<WatchBook::ReadyPhoto> m_running;
  int m_taken = 0;  // photos given to the job so far
  std::set<std::string> m_failing;
  std::map<std::string, FileSnapshot> m_written;  // outputs as written, by FileKey
  int m_stamped = 0, m_leftAlone = 0;
};

}  // namespace

std::string WatchCommand::Description() const {
  return "stamp every photo that arrives in SRC_DIR (written and closed, or moved in)\n"
         "into DEST_DIR, once it has stayed the same for S seconds (default 2), each\n"
         "photo once; what arrived while no watch ran is stamped first. A photo that\n"
         "cannot be read is said once and tried again when it changes. Ctrl+C or\n"
         "SIGTERM end it after the photos under way, with a summary and status 0";
}

std::vector<CliCommand::Option> WatchCommand::Options() const {
  return {{QCommandLineOption("settings", "", "INI"), "INI", "the settings file (never written)"},
          {QCommandLineOption(QStringList{"r", "recursive"}), "",
           "watch the subfolders too, each output under the same "
           "relative folder"},
          {QCommandLineOption({"j", "jobs"}, "", "N"), "N", "photos worked on at once, 1 to 256 (default: one a core)"},
          {QCommandLineOption("settle", "", "S"), "S",
           "seconds a photo must stay unchanged before it is read, 0 to 3600 (default 2)"}};
}

int WatchCommand::Run(const QCommandLineParser& parser, const std::vector<std::string>& folders, std::ostream& out,
                      std::ostream& err) {
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (parser.isSet("jobs")) {
    const std::optional<long> value = numberOption(Value(parser, "jobs"), 1, 256);
    if (!value) {
      err << "tempoink-cli watch: --jobs needs a number from 1 to 256\n";
      return 2;
    }
    jobs = static_cast<int>(*value);
  }
  long settle = 2;
  if (parser.isSet("settle")) {
    const std::optional<long> value = numberOption(Value(parser, "settle"), 0, 3600);
    if (!value) {
      err << "tempoink-cli watch: --settle needs a number of seconds from 0 to 3600\n";
      return 2;
    }
    settle = *value;
  }
  if (folders.size() != 2) return UsageError("needs a source folder and a destination folder", err);
  for (const std::string& f : folders)
    if (!IsFolder(f)) {
      err << "tempoink-cli watch: " << f << " is not a folder\n";
      return 2;
    }
  const std::string source = withSeparator(folders[0]), destination = withSeparator(folders[1]);

  EnsureGuiApplication();
  std::optional<AppSettings> settings = LoadCommandSettings(Value(parser, "settings"), "watch", err);
  if (!settings) return 1;
  // The settings' correction of the camera's dates holds for the watch too.
  const std::optional<DateCorrection> correction = CommandCorrection(*settings, std::nullopt, "watch", err);
  if (!correction) return 2;
  SayStampLookNote("watch", *settings, err);
  const bool recursive = parser.isSet("recursive") || settings->FileSubfolders;
  // No other run writes into the destination while the watch lasts.
  const std::optional<FolderClaim> claim = ClaimDestination("watch", destination, err);
  if (!claim) return 1;
  auto comments = std::make_shared<CommentList>();
  if (const std::optional<Failure> refused = CommentsFontFailure(*settings, *comments)) {
    err << "tempoink-cli watch: nothing stamped: the font cannot show the comment (" << refused->detail << ")\n";
    return 1;
  }
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(std::move(*settings));
  context.comments = std::move(comments);
  context.correction = *correction;
  context.pickerDate = context.pickerTime = NowLocal();
  const StampJob job(std::move(context));

  // Ctrl+C, SIGTERM and SIGHUP end the watch after the photos under way.
  StopSignals stopSignals;
  Watch watch(job, jobs, std::chrono::seconds(settle), source, destination, recursive, out, err);
  if (!watch.Run()) return 1;
  watch.Summary();
  return 0;
}

}  // namespace tempoink
