#pragma once
// What the stamping commands of the headless tool share: their settings, and
// how a run of the batch runner is shown on the terminal (messages as the
// desktop program would box them, on standard error, with their reasons).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/run_folders.h"
#include "app/settings.h"
#include "platform/ui_seam.h"
#include "stamp/clock_shift.h"

namespace tempoink {

// The settings of a headless command: from the file given, which must be
// there, else from the program's own settings file (defaults when it is
// missing). Nothing, with the reason written to err, when the file given
// cannot be used.
std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command, std::ostream& err);

// Says what the user should know of the settings' stamp look before a run
// (the film look's face missing: its digits are drawn in the chosen font).
void SayStampLookNote(const std::string& command, const AppSettings& settings, std::ostream& err);

// The run's correction of the camera's dates: DateTime.Shift, or --shift
// (`shift`) in its place, and DateTime.Zone. Nothing when one is refused:
// the reason is on err, and the command ends with status 2.
std::optional<DateCorrection> CommandCorrection(const AppSettings& settings, const std::optional<std::string>& shift,
                                                const std::string& command, std::ostream& err);

// Shows a run on the terminal: each message on err with its reason, each
// save done another way than asked or without something of its source as a
// note ("tempoink-cli: FILE: NOTE"), and a date read from a photo's name.
// Ctrl+C, SIGTERM and SIGHUP
// (platform/stop_signals.h, installed by the command) stop the starting of
// photos.
class TerminalObserver : public BatchObserver {
 public:
  explicit TerminalObserver(std::ostream& err) : m_err(err), m_ui(err) {}
  void Message(int index, const Failure& message) override;
  void PhotoDone(int index, const JobResult& result) override;
  bool CancelRequested() override;

 protected:
  std::ostream& m_err;
  StreamUi m_ui;
};

// Claims the run's destination folders (platform/folder_lock.h, stale
// temporaries removed), as a shard of plan `planId` when one is given.
// Nothing when another run holds one: the reason, naming the holder, is on
// err.
std::optional<FolderClaim> ClaimDestination(const std::string& command, const std::string& folder, std::ostream& err);
std::optional<FolderClaim> ClaimDestinations(const std::string& command, const std::vector<std::string>& folders,
                                             const std::string& planId, std::ostream& err);

// Why a photo was left alone, in words ("already stamped (--again stamps it
// again)").
std::string SkipText(const SkippedPhoto& photo);

// Prints why each photo of the run was not saved ("COMMAND: FILE: not saved:
// REASON"), which were left alone ("COMMAND: FILE: skipped: WHY") and any
// notices of the run.
void ReportRun(const std::string& command, const BatchSummary& summary, std::ostream& err);

// "N of M photos stamped and saved, F not saved", with the photos left
// alone counted apart and ", stopped by request" for a stopped run.
std::string SummaryLine(const BatchSummary& summary, int total, int failed);

}  // namespace tempoink
