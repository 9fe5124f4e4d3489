#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace tempoink {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Lock-free, so the handler may set it and any thread read it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction g_previous[std::size(kSignals)];
struct sigaction g_previousPipe;

void onStop(int signal) {
  int none = 0;
  g_signal.compare_exchange_strong(none, signal);
  // Once asked, each of them has its own action back: a second one ends the
  // run at once. (sigaction is safe in a handler.)
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  for (int s : kSignals) ::sigaction(s, &usual, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  // A reader of the run's output that went away (a closed pipe) makes a
  // write fail, never ends the run halfway.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_previousPipe);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  ::sigaction(SIGPIPE, &g_previousPipe, nullptr);
  // The stop was asked of this run: a later one in the process starts afresh.
  g_signal = 0;
}

bool StopSignals::Requested() { return g_signal.load() != 0; }
int StopSignals::Signal() { return g_signal.load(); }

}  // namespace tempoink
