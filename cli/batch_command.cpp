#include "cli/batch_command.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/app_paths.h"
#include "app/batch_runner.h"
#include "app/folder_tree.h"
#include "app/gui_application.h"
#include "app/shard_plan.h"
#include "cli/headless_run.h"
#include "platform/file_identity.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"

namespace tempoink {
namespace {

// The run's progress: a bar redrawn in place on a terminal, or one line a
// step otherwise.
class BatchView : public TerminalObserver {
 public:
  BatchView(std::ostream& err, bool bar, int steps) : TerminalObserver(err), m_bar(bar), m_max(steps) {}
  void StepStarted(int index, BatchStep step, const std::string& name) override {
    show(StepProgress(index, step), StepLabel(step, name));
  }
  // A photo left alone takes its three steps at once.
  void PhotoSkipped(int index, const SkippedPhoto& photo) override {
    show(StepProgress(index, BatchStep::Save),
         "Skip " + NamePart(photo.source) +
             (photo.why == SkipReason::SameFileAgain ? " (named twice)" : " (already stamped)"));
  }
  void Finish() {
    if (m_bar) m_err << "\n";
  }

 private:
  void show(int position, const std::string& label) {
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

  bool m_bar;
  int m_max;
};

std::string withSeparator(std::string f) { return f.back() == '/' ? f : f + '/'; }

// The last name of a folder path ("/mnt/a/shoot/" -> "shoot").
std::string lastName(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  const std::size_t slash = f.find_last_of('/');
  return slash == std::string::npos ? f : f.substr(slash + 1);
}

// The id the shards of one plan share: the same shard count, options and
// settings over folders of the same names (machines may mount them in
// different places). Another run differs in it and is refused by the lock.
std::string planIdOf(const Shard& shard, const std::string& source, const std::string& destination,
                     const std::string& settingsPath, const QCommandLineParser& parser) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  auto add = [&hash](const std::string& text) {
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    hash.addData(QByteArrayView("\n", 1));
  };
  add("tempoink shards " + std::to_string(shard.count));
  for (const char* flag : {"recursive", "again", "lossless"})
    add(std::string(flag) + (parser.isSet(flag) ? "=1" : "=0"));
  add(lastName(source));
  add(lastName(destination));
  QFile settings(QString::fromLocal8Bit(settingsPath.c_str()));
  if (settings.open(QIODevice::ReadOnly)) hash.addData(settings.readAll());
  return hash.result().toHex().left(32).toStdString();
}

}  // namespace

std::string BatchCommand::Description() const {
  return "stamp and save every photo of SRC_DIR into DEST_DIR, N photos at once\n"
         "(default: one a core; the files are the same for every N); photos stamped\n"
         "before are left alone unless --again; Ctrl+C, SIGTERM or SIGHUP stop it after\n"
         "the photos under way. --recursive mirrors the subfolders; --shard K/N splits\n"
         "one batch over N processes or machines";
}

std::vector<CliCommand::Option> BatchCommand::Options() const {
  return {{QCommandLineOption("settings", "", "INI"), "INI", "the settings file (never written)"},
          {QCommandLineOption({"j", "jobs"}, "", "N"), "N", "photos worked on at once, 1 to 256 (default: one a core)"},
          {QCommandLineOption("lossless"), "", "keep every block of a JPEG outside the stamp as it was"},
          {QCommandLineOption("again"), "", "stamp photos stamped by Tempoink before too (File.Restamp=1)"},
          {QCommandLineOption("shift", "", "VALUE"), "VALUE",
           "the camera's clock was wrong by VALUE, [+|-][D ]H:MM[:SS] (DateTime.Shift)"},
          {QCommandLineOption(QStringList{"r", "recursive"}), "",
           "walk the subfolders too, each output under the same relative folder (File.Subfolders=1)"},
          {QCommandLineOption("shard", "", "K/N"), "K/N",
           "run share K of N shards started at once (0 <= K < N): the shards together write the files of one run"}};
}

int BatchCommand::Run(const QCommandLineParser& parser, const std::vector<std::string>& folders, std::ostream& out,
                      std::ostream& err) {
  // Photos worked on at once: one a core unless told.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (parser.isSet("jobs")) {
    const std::string text = Value(parser, "jobs");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 256) {
      err << "tempoink-cli batch: --jobs needs a number from 1 to 256\n";
      return 2;
    }
    jobs = static_cast<int>(value);
  }
  std::optional<Shard> shard;
  if (parser.isSet("shard")) {
    shard = ParseShard(Value(parser, "shard"));
    if (!shard) {
      err << "tempoink-cli batch: --shard needs K/N with 0 <= K < N\n";
      return 2;
    }
  }
  if (folders.size() != 2) return UsageError("needs a source folder and a destination folder", err);
  for (const std::string& f : folders)
    if (!IsFolder(f)) {
      err << "tempoink-cli batch: " << f << " is not a folder\n";
      return 2;
    }
  const std::string source = withSeparator(folders[0]), destination = withSeparator(folders[1]);

  EnsureGuiApplication();
  std::optional<AppSettings> settings = LoadCommandSettings(Value(parser, "settings"), "batch", err);
  if (!settings) return 1;
  if (parser.isSet("lossless")) settings->JpegLossless = true;
  if (parser.isSet("again")) settings->FileRestamp = true;
  const std::optional<DateCorrection> correction = CommandCorrection(
      *settings, parser.isSet("shift") ? std::optional(Value(parser, "shift")) : std::nullopt, "batch", err);
  if (!correction) return 2;
  SayStampLookNote("batch", *settings, err);
  if (parser.isSet("recursive")) settings->FileSubfolders = true;

  // The photos: of the folder, or of the whole tree (the destination left
  // out where it lies inside it), each output under its relative folder.
  const std::vector<TreeFolder> tree =
      settings->FileSubfolders ? WalkFolderTree(source, destination) : std::vector<TreeFolder>{};
  FolderList listing;
  if (!settings->FileSubfolders) listing.Read(source);
  BatchPlan plan = settings->FileSubfolders ? PlanTreeBatch(source, tree, destination)
                                            : PlanFolderBatch(source, listing, destination);
  std::vector<std::string> outputFolders = PlanDestinations(plan);
  if (outputFolders.empty()) outputFolders.push_back(destination);
  if (const std::string why = MakeFolders(outputFolders); !why.empty()) {
    err << "tempoink-cli batch: nothing stamped: cannot make the folder " << why << "\n";
    return 1;
  }
  // The plan's shards share the folders; no other run writes into them
  // meanwhile.
  const std::string settingsPath =
      parser.isSet("settings") ? Value(parser, "settings") : ResolveAppPaths(RunningProgramFolder()).settingsFile;
  const std::string planId = shard ? planIdOf(*shard, source, destination, settingsPath, parser) : std::string();
  const std::optional<FolderClaim> claim = ClaimDestinations("batch", outputFolders, planId, err);
  if (!claim) return 1;

  // The comment list of a run without a window: a row a photo, no comments.
  auto comments = std::make_shared<CommentList>();
  comments->Reset(settings->FileSubfolders ? TreePhotoNames(tree) : listing.Items());
  if (const std::optional<Failure> refused = CommentsFontFailure(*settings, *comments)) {
    err << "tempoink-cli batch: nothing stamped: the font cannot show the comment (" << refused->detail << ")\n";
    return 1;
  }

  JobContext context;
  context.settings = std::make_shared<const AppSettings>(std::move(*settings));
  context.comments = std::move(comments);
  context.correction = *correction;
  context.pickerDate = context.pickerTime = NowLocal();
  SkipRule skip = StampedPhotosRule(*context.settings);
  const StampJob job(std::move(context));

  // A shard names every output of the whole list first, as the plan of all
  // shards says, and then works only its own share of it.
  std::vector<BatchItem> items = plan.items;
  std::vector<SkippedPhoto> leftAlone;
  if (shard) {
    Result<NamedPlan> named = SharePlan(
        destination, planId, [&] { return NameAhead(job, plan.items, skip); }, source, destination);
    if (!named) {
      err << "tempoink-cli batch: nothing stamped: " << named.failure().text << " (" << named.failure().detail << ")\n";
      return 1;
    }
    items.clear();
    for (std::size_t i = 0; i < named->items.size(); ++i) {
      if (!shard->Owns(static_cast<int>(i))) continue;
      if (named->leftAlone[i]) {
        leftAlone.push_back(*named->leftAlone[i]);
      } else {
        items.push_back(named->items[i]);
        // Numbered by its place in the whole list, as in a single run.
        items.back().number = static_cast<int>(i) + 1;
      }
    }
  }

  SaveLedger ledger;
  BatchRunner runner(job, ledger, jobs, std::move(skip));
  BatchView view(err, isatty(STDERR_FILENO) == 1, 3 * static_cast<int>(items.size()));
  // Ctrl+C, SIGTERM and SIGHUP stop the run after the photos under way; the
  // summary is still printed.
  StopSignals stopSignals;
  BatchSummary summary = runner.Run(items, view);
  view.Finish();
  if (shard && !summary.cancelled) ShareDone(destination, planId, *shard);
  summary.total += static_cast<int>(leftAlone.size());
  summary.skipped.insert(summary.skipped.begin(), leftAlone.begin(), leftAlone.end());

  // Names of the folder that look like photos but are no regular files come
  // first among those not saved (the first shard's).
  std::vector<NotSaved> notSaved;
  const bool irregularOwned = !shard || shard->index == 0;
  if (irregularOwned)
    for (const std::string& path : plan.irregular)
      notSaved.push_back({path, {FailureKind::CannotRead, path + " を読み込めません", "not a regular file"}});
  notSaved.insert(notSaved.end(), summary.notSaved.begin(), summary.notSaved.end());
  summary.notSaved = std::move(notSaved);
  ReportRun("batch", summary, err);
  const int total = summary.total + (irregularOwned ? static_cast<int>(plan.irregular.size()) : 0);
  const int failed = static_cast<int>(summary.notSaved.size());
  out << SummaryLine(summary, total, failed) << "\n";
  return failed == 0 && !summary.cancelled ? 0 : 1;
}

}  // namespace tempoink
