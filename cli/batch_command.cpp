#include "cli/batch_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/batch_runner.h"
#include "app/gui_application.h"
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

}  // namespace

std::string BatchCommand::Description() const {
  return "stamp and save every photo of SRC_DIR into DEST_DIR, N photos at once\n"
         "(default: one a core; the files are the same for every N); photos stamped\n"
         "before are left alone unless --again; Ctrl+C, SIGTERM or SIGHUP stop it after\n"
         "the photos under way";
}

std::vector<CliCommand::Option> BatchCommand::Options() const {
  return {{QCommandLineOption("settings", "", "INI"), "INI", "the settings file (never written)"},
          {QCommandLineOption({"j", "jobs"}, "", "N"), "N", "photos worked on at once, 1 to 256 (default: one a core)"},
          {QCommandLineOption("lossless"), "", "keep every block of a JPEG outside the stamp as it was"},
          {QCommandLineOption("again"), "", "stamp photos stamped by Tempoink before too (File.Restamp=1)"}};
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
  // No other run writes into the destination meanwhile.
  const std::optional<FolderClaim> claim = ClaimDestination("batch", destination, err);
  if (!claim) return 1;
  FolderList listing;
  listing.Read(source);
  // The comment list of a run without a window: a row a photo, no comments.
  auto comments = std::make_shared<CommentList>();
  comments->Reset(listing.Items());
  if (const std::optional<Failure> refused = CommentsFontFailure(*settings, *comments)) {
    err << "tempoink-cli batch: nothing stamped: the font cannot show the comment (" << refused->detail << ")\n";
    return 1;
  }
  const BatchPlan plan = PlanFolderBatch(source, listing, destination);

  JobContext context;
  context.settings = std::make_shared<const AppSettings>(std::move(*settings));
  context.comments = std::move(comments);
  context.pickerDate = context.pickerTime = NowLocal();
  SkipRule skip = StampedPhotosRule(*context.settings);
  SaveLedger ledger;
  BatchRunner runner(StampJob(std::move(context)), ledger, jobs, std::move(skip));
  BatchView view(err, isatty(STDERR_FILENO) == 1, 3 * static_cast<int>(plan.items.size()));
  // Ctrl+C, SIGTERM and SIGHUP stop the run after the photos under way; the
  // summary is still printed.
  StopSignals stopSignals;
  BatchSummary summary = runner.Run(plan.items, view);
  view.Finish();

  // Names of the folder that look like photos but are no regular files come
  // first among those not saved.
  std::vector<NotSaved> notSaved;
  for (const std::string& path : plan.irregular)
    notSaved.push_back({path, {FailureKind::CannotRead, path + " を読み込めません", "not a regular file"}});
  notSaved.insert(notSaved.end(), summary.notSaved.begin(), summary.notSaved.end());
  summary.notSaved = std::move(notSaved);
  ReportRun("batch", summary, err);
  const int total = summary.total + static_cast<int>(plan.irregular.size());
  const int failed = static_cast<int>(summary.notSaved.size());
  out << SummaryLine(summary, total, failed) << "\n";
  return failed == 0 && !summary.cancelled ? 0 : 1;
}

}  // namespace tempoink
