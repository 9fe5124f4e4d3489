/*
 * Runs the `stamp` subcommand. It checks the options, reads an optional comment list, loads the
 * settings and lays the command-line flags over them, then claims the output folder. Each photo
 * then goes to a BatchRunner that works on one photo at a time, with a StampView that prints each
 * output as it is saved. A photo's comment row is its position in its own folder's listing, and
 * each folder is read once. The exit status is 2 for wrong options or folders and 1 when a file,
 * the settings or the claim fail, or when any photo is not saved or the run is cancelled.
 */
#include "cli/stamp_command.h"

#include <map>
#include <optional>

#include "app/batch_runner.h"
#include "app/gui_application.h"
#include "cli/headless_run.h"
#include "platform/file_identity.h"
#include "platform/file_read.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"

namespace tempoink {
namespace {

// Appends '/' unless the text already ends with one, so "out" and "out/" name the same
// destination; an empty text becomes "/".
std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Prints each photo saved as it is saved.
class StampView : public TerminalObserver {
 public:
  StampView(std::ostream& out, std::ostream& err) : TerminalObserver(err), m_out(out) {}
  // The base observer reports first on err; only a result with a saved output adds a "source ->
  // output" line on out, and failures add nothing here.
  void PhotoDone(int index, const JobResult& result) override {
    TerminalObserver::PhotoDone(index, result);
    if (result.saved) m_out << result.source << " -> " << result.saved->path << "\n";
  }

 private:
  std::ostream& m_out;
};

}  // namespace

std::string StampCommand::Synopsis() const {
  return "stamp [--settings INI] [--lossless] [--again] [--shift VALUE] [--comment TEXT | --comment-list FILE] "
         "[--fields] FILE... "
         "--out DIR";
}

std::string StampCommand::Description() const {
  return "stamp each photo and save it into DIR under the name the program proposes;\n"
         "photos stamped before are left alone unless --again, a file named twice is\n"
         "stamped once";
}

std::vector<CliCommand::Option> StampCommand::Options() const {
  return {{QCommandLineOption("settings", "", "INI"), "INI", "the settings file (never written)"},
          {QCommandLineOption("lossless"), "", "keep every block of a JPEG outside the stamp as it was"},
          {QCommandLineOption("again"), "", "stamp photos stamped by Tempoink before too (File.Restamp=1)"},
          {QCommandLineOption("shift", "", "VALUE"), "VALUE",
           "the camera's clock was wrong by VALUE, [+|-][D ]H:MM[:SS] (DateTime.Shift)"},
          {QCommandLineOption("comment", "", "TEXT"), "TEXT", "stamp this comment on every photo"},
          {QCommandLineOption("fields"), "",
           "fill the comment's fields in for each photo: {file} {n} {n:3} {make} {model} {lens} {iso} {f} {exposure} "
           "{focal} {gps} {date:FMT} (Comment.Fields=1)"},
          {QCommandLineOption("comment-list", "", "FILE"), "FILE",
           "stamp each photo with its line of FILE (CP932, or UTF-8 after a byte-order mark; one line a photo of its "
           "folder)"},
          {QCommandLineOption({"o", "out"}, "", "DIR"), "DIR", "the folder the stamped photos go into"}};
}

int StampCommand::Run(const QCommandLineParser& parser, const std::vector<std::string>& files, std::ostream& out,
                      std::ostream& err) {
  const std::string outDir = Value(parser, "out");
  // Both checks come before any file is read, so a usage mistake costs nothing.
  if (files.empty() || outDir.empty()) return UsageError("needs photos and --out DIR", err);
  const bool hasComment = parser.isSet("comment");
  const std::string listFile = Value(parser, "comment-list");
  // The two comment sources exclude each other, and this is refused with status 2 before the list
  // file is opened.
  if (hasComment && parser.isSet("comment-list")) {
    err << "tempoink-cli stamp: give --comment or --comment-list, not both\n";
    return 2;
  }
  if (!IsFolder(outDir)) {
    err << "tempoink-cli stamp: " << outDir << " is not a folder\n";
    return 2;
  }
  std::string listText;
  if (parser.isSet("comment-list")) {
    ReadProblem problem = ReadProblem::None;
    // The list is read whole, up to kMaxTextFileSize; a missing, irregular or too large file stops
    // the run with status 1 and the reason from ReadProblemText.
    std::optional<std::string> text = ReadRegularFile(listFile, kMaxTextFileSize, &problem);
    if (!text) {
      err << "tempoink-cli stamp: ファイル " << listFile << " は開けません (" << ReadProblemText(problem) << ")\n";
      return 1;
    }
    listText = std::move(*text);
  }
  EnsureGuiApplication();
  std::optional<AppSettings> settings = LoadCommandSettings(Value(parser, "settings"), "stamp", err);
  if (!settings) return 1;
  // The flags can only turn settings on, never off; --comment-list wins the comment choice because
  // it is applied after --comment.
  if (hasComment) {
    settings->CommentSelect = CommentChoice::Common;
    settings->CommentComMessage = Value(parser, "comment");
  }
  if (parser.isSet("comment-list")) settings->CommentSelect = CommentChoice::List;
  if (parser.isSet("fields")) settings->CommentFields = true;
  if (parser.isSet("lossless")) settings->JpegLossless = true;
  if (parser.isSet("again")) settings->FileRestamp = true;
  // Without --shift, nullopt is passed, so the settings' own correction holds; a shift that cannot
  // be read ends the run with status 2.
  const std::optional<DateCorrection> correction = CommandCorrection(
      *settings, parser.isSet("shift") ? std::optional(Value(parser, "shift")) : std::nullopt, "stamp", err);
  if (!correction) return 2;
  SayStampLookNote("stamp", *settings, err);
  // No other run writes into the folder meanwhile.
  const std::optional<FolderClaim> claim = ClaimDestination("stamp", withSeparator(outDir), err);
  if (!claim) return 1;

  // Each photo is opened as the program opens it: its comment is the one of
  // its place in its folder's listing.
  std::map<std::string, FolderList> listings;
  std::vector<BatchItem> items;
  // Starts at 1 so the comment list has at least one row even when no folder listing has any
  // photos.
  std::size_t rows = 1;
  for (const std::string& file : files) {
    const std::string folder = FolderPart(file);
    FolderList& listing = listings[folder];
    // A Count of 0 marks a listing not yet read; a folder with no photos is therefore read again
    // for each file named in it.
    if (listing.Count() == 0) listing.Read(folder);
    rows = std::max(rows, static_cast<std::size_t>(listing.Count()));
    // Each item carries its source, the destination folder and the photo's index in its folder's
    // listing, which selects its comment row.
    items.push_back({file, withSeparator(outDir), listing.IndexOf(NamePart(file))});
  }
  auto comments = std::make_shared<CommentList>();
  // The list gets as many empty rows as the longest listing; for example, folders of 5 and 3
  // photos give 5 rows, and LoadText then fills them from the list file.
  comments->Reset(std::vector<std::string>(rows));
  if (!listText.empty()) comments->LoadText(listText);

  JobContext context;
  context.settings = std::make_shared<const AppSettings>(std::move(*settings));
  context.comments = std::move(comments);
  context.correction = *correction;
  // The pickers of a run without a window show the time it started.
  context.pickerDate = context.pickerTime = NowLocal();
  // One run: no output replaces another photo given here, or its output.
  SkipRule skip = StampedPhotosRule(*context.settings);
  SaveLedger ledger;
  // The 1 is the number of photos worked on at once; skip decides which photos are left alone.
  BatchRunner runner(StampJob(std::move(context)), ledger, 1, std::move(skip));
  StampView view(out, err);
  // Ctrl+C, SIGTERM and SIGHUP stop the run after the photo under way.
  StopSignals stopSignals;
  const BatchSummary summary = runner.Run(items, view);
  ReportRun("stamp", summary, err);
  // A summary line is printed only when something went differently from plan; a run where photos
  // were merely skipped still ends with status 0.
  if (!summary.notSaved.empty() || summary.cancelled || !summary.skipped.empty())
    err << SummaryLine(summary, static_cast<int>(files.size()), static_cast<int>(summary.notSaved.size())) << "\n";
  return summary.notSaved.empty() && !summary.cancelled ? 0 : 1;
}

}  // namespace tempoink
