#include "cli/headless_run.h"

#include "app/app_paths.h"
#include "app/messages.h"
#include "platform/ini_file.h"

namespace tempoink {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {

void onInterrupt(int) { g_interrupted = 1; }

}  // namespace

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
  return ReadSettings(ini, paths.defaultFolder, ScreenSize{});
}

void TerminalObserver::Message(int, const Failure& message) { ShowFailure(m_ui, message); }

void TerminalObserver::PhotoDone(int, const JobResult& result) {
  if (!result.note.empty()) m_err << "tempoink-cli: " << result.source << ": " << result.note << "\n";
}

void ReportRun(const std::string& command, const BatchSummary& summary, std::ostream& err) {
  for (const std::string& notice : summary.notices) err << msg::kTitle << ": " << notice << "\n";
  for (const NotSaved& photo : summary.notSaved)
    err << "tempoink-cli " << command << ": " << photo.source << ": not saved: " << photo.why.Reason() << "\n";
}

InterruptGuard::InterruptGuard() : m_previous(std::signal(SIGINT, onInterrupt)) { g_interrupted = 0; }
InterruptGuard::~InterruptGuard() { std::signal(SIGINT, m_previous); }

}  // namespace tempoink
