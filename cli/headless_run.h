#pragma once
// What the stamping commands of the headless tool share: their settings, and
// how a run of the batch runner is shown on the terminal (messages as the
// desktop program would box them, on standard error, with their reasons).

#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "app/batch_runner.h"
#include "app/settings.h"
#include "platform/ui_seam.h"

namespace tempoink {

// The settings of a headless command: from the file given, which must be
// there, else from the program's own settings file (defaults when it is
// missing). Nothing, with the reason written to err, when the file given
// cannot be used.
std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command, std::ostream& err);

// Set by Ctrl+C; a run reads it between photos.
extern volatile std::sig_atomic_t g_interrupted;

// Shows a run on the terminal: each message on err with its reason, each
// save done another way than asked or without something of its source as a
// note ("tempoink-cli: FILE: NOTE"); Ctrl+C stops the starting of photos.
class TerminalObserver : public BatchObserver {
 public:
  explicit TerminalObserver(std::ostream& err) : m_err(err), m_ui(err) {}
  void Message(int index, const Failure& message) override;
  void PhotoDone(int index, const JobResult& result) override;
  bool CancelRequested() override { return g_interrupted != 0; }

 protected:
  std::ostream& m_err;
  StreamUi m_ui;
};

// Prints why each photo of the run was not saved ("COMMAND: FILE: not saved:
// REASON") and any notices of the run.
void ReportRun(const std::string& command, const BatchSummary& summary, std::ostream& err);

// Catches Ctrl+C for as long as it lives.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*m_previous)(int);
};

}  // namespace tempoink
