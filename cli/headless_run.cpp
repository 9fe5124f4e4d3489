/*
 * Helpers the stamping commands share: loading settings, turning the date correction into a value
 * or a message, claiming destination folders, and printing a run's progress and outcome on the
 * error stream. Each failure writes one line prefixed "tempoink-cli COMMAND:" and returns nothing,
 * leaving the exit status to the caller. TerminalObserver is the batch runner's observer: it
 * reports each finished photo and asks the stop signals whether to cancel.
 */
#include "cli/headless_run.h"

#include "app/app_paths.h"
#include "app/messages.h"
#include "app/photo_stamp.h"
#include "app/stamp_moment.h"
#include "platform/ini_file.h"
#include "platform/stop_signals.h"

namespace tempoink {

std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command,
                                               std::ostream& err) {
  // The program's own settings file is found as the desktop program finds it.
  const AppPaths paths = ResolveAppPaths(RunningProgramFolder());
  const IniFile ini(given.empty() ? paths.settingsFile : given);
  // A settings file given by name must be there and be read whole; the
  // program's own may be missing (the defaults then).
  if (ini.Problem() != ReadProblem::None && (!given.empty() || ini.Problem() != ReadProblem::Missing)) {
    err << "tempoink-cli " << command << ": settings file " << ini.path() << ": " << ReadProblemText(ini.Problem())
        << "\n";
    return std::nullopt;
  }
  // No screen exists here, so the settings are read against a default ScreenSize.
  return ReadSettings(ini, paths.defaultFolder, ScreenSize{});
}

std::optional<DateCorrection> CommandCorrection(const AppSettings& settings, const std::optional<std::string>& shift,
                                                const std::string& command, std::ostream& err) {
  const DateCorrectionParse parsed = DateCorrectionFromSettings(settings, shift);
  if (!parsed.correction)
    err << "tempoink-cli " << command << ": nothing stamped: " << (shift ? "--shift: " : "settings: ") << parsed.reason
        << "\n";
  return parsed.correction;
}

void TerminalObserver::Message(int, const Failure& message) { ShowFailure(m_ui, message); }

void TerminalObserver::PhotoDone(int, const JobResult& result) {
  if (!result.note.empty()) m_err << "tempoink-cli: " << result.source << ": " << result.note << "\n";
  // This applies only to a saved photo whose moment was taken from its file name.
  if (result.saved && result.moment.source == MomentSource::Name) {
    // The photo holds no date of its own: the one of its name was stamped.
    const std::string date = FormatDateTime(result.moment.moment);
    m_err << "tempoink-cli: " << result.source << ": no date in the photo, the date of its name stamped: "
          << (result.moment.hasTime ? date : date.substr(0, 10)) << "\n";
  }
}

void SayStampLookNote(const std::string& command, const AppSettings& settings, std::ostream& err) {
  if (const std::string note = StampLookNote(settings); !note.empty())
    err << "tempoink-cli " << command << ": " << note << "\n";
}

// The runner polls this; it only asks StopSignals whether a stop was requested.
bool TerminalObserver::CancelRequested() { return StopSignals::Requested(); }

std::optional<FolderClaim> ClaimDestination(const std::string& command, const std::string& folder, std::ostream& err) {
  // A single folder with an empty plan id, so no shard plan is involved.
  return ClaimDestinations(command, {folder}, {}, err);
}

std::optional<FolderClaim> ClaimDestinations(const std::string& command, const std::vector<std::string>& folders,
                                             const std::string& planId, std::ostream& err) {
  Result<FolderClaim> claim = ClaimRunFolders(folders, planId);
  if (!claim) {
    err << "tempoink-cli " << command << ": nothing stamped: " << claim.failure().detail << "\n";
    return std::nullopt;
  }
  // Notices from a successful claim are printed before the run starts.
  for (const std::string& notice : claim->notices) err << "tempoink-cli " << command << ": " << notice << "\n";
  return std::move(*claim);
}

std::string SkipText(const SkippedPhoto& photo) {
  // Any reason other than SameFileAgain is worded as already stamped.
  if (photo.why == SkipReason::SameFileAgain) return "the same file as " + photo.sameAs + ", stamped once";
  return "already stamped by Tempoink (--again stamps it again)";
}

void ReportRun(const std::string& command, const BatchSummary& summary, std::ostream& err) {
  // Run notices are prefixed with msg::kTitle instead of the command name.
  for (const std::string& notice : summary.notices) err << msg::kTitle << ": " << notice << "\n";
  for (const SkippedPhoto& photo : summary.skipped)
    err << "tempoink-cli " << command << ": " << photo.source << ": skipped: " << SkipText(photo) << "\n";
  for (const NotSaved& photo : summary.notSaved)
    err << "tempoink-cli " << command << ": " << photo.source << ": not saved: " << photo.why.Reason() << "\n";
}

// total and failed come from the caller, and each skip count is appended only when above zero. For
// example, processed 8, total 10, failed 1 and one already stamped give "8 of 10 photos stamped
// and saved, 1 not saved, 1 already stamped (left alone)".
std::string SummaryLine(const BatchSummary& summary, int total, int failed) {
  std::string line = std::to_string(summary.processed) + " of " + std::to_string(total) +
                     " photos stamped and saved, " + std::to_string(failed) + " not saved";
  if (const int stamped = summary.Skipped(SkipReason::AlreadyStamped); stamped > 0)
    line += ", " + std::to_string(stamped) + " already stamped (left alone)";
  if (const int twice = summary.Skipped(SkipReason::SameFileAgain); twice > 0)
    line += ", " + std::to_string(twice) + " named twice (stamped once)";
  if (summary.cancelled) line += ", stopped by request";
  return line;
}

}  // namespace tempoink
