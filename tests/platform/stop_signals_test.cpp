/*
 * Runs StopSignals in forked children, because it changes signal handling for the whole process.
 * While one exists, a first signal only marks the run as asked to stop and records which signal it
 * was, and a second signal ends the process. When it is destroyed, the earlier handling returns.
 */
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace tempoink {
namespace {

using test::RunInChild;

class AStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(AStopSignal, AsksTheRunToStopAndASecondEndsItAtOnce) {
  const int signal = GetParam();
  const pid_t child = ::fork();
  if (child == 0) {
    std::optional<StopSignals> stop;
    stop.emplace();
    // Exit codes 10 to 12 each name a failed step. A child that passes every step dies by the
    // second signal instead of exiting.
    if (StopSignals::Requested()) ::_exit(10);
    ::raise(signal);
    if (!StopSignals::Requested() || StopSignals::Signal() != signal) ::_exit(11);
    ::raise(SIGTERM);  // a second request of any kind: the process ends now
    ::_exit(12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Signals, AStopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(StopSignals, PutThePreviousHandlingBackAtTheirEnd) {
  const std::string answer = RunInChild([] {
    // Ignoring SIGHUP beforehand makes the restore visible: after the scope, a raised SIGHUP must
    // be ignored again.
    std::signal(SIGHUP, SIG_IGN);
    std::string out;
    {
      StopSignals stop;
      ::raise(SIGHUP);
      out += std::to_string(StopSignals::Signal()) + " ";
    }
    // The request was this run's: a later run in the process starts afresh.
    if (StopSignals::Requested()) out += "still asked ";
    ::raise(SIGHUP);  // ignored again
    out += "still here";
    return out;
  });
  EXPECT_EQ(answer, std::to_string(SIGHUP) + " still here");
}

}  // namespace
}  // namespace tempoink
