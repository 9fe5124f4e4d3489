#pragma once
// Ending a run as Ctrl+C does, whatever asks: SIGINT (Ctrl+C), SIGTERM (kill,
// a service manager, shutdown) and SIGHUP (the terminal closed) only ask
// the run to stop; it finishes the photos under way, reports what it saved
// and ends. A second such signal ends the process at once, as usual.
// Meanwhile SIGPIPE is ignored: a closed output fails a write instead.

namespace tempoink {

class StopSignals {
 public:
  // Installs the handlers for the life of the object; the previous ones
  // come back at its end. One at a time.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A stop was asked while the handlers are installed (safe to read from
  // any thread).
  static bool Requested();
  // The first signal that asked, 0 when none did.
  static int Signal();
};

}  // namespace tempoink
