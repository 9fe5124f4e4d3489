#pragma once
// tempoink-cli run as a process of its own, as users and scripts run it:
// its status, its standard output and error, signals sent to it. Every wait
// is bounded: a run that does not end in time is killed and fails the test.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tempoink::test {

struct Ran {
  int status = -1;  // the exit status; 128 + the signal that ended it; -2 when killed for taking too long
  std::string out, err;
};

// Waits (bounded) until the condition holds.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A run of tempoink-cli as a process of its own, its output in files of
// `dir`; as the user `uid` when given (the tests run as root).
class CliProcess {
 public:
  CliProcess(const TempDir& dir, const std::vector<std::string>& args, std::optional<uid_t> uid = std::nullopt)
      : m_out(dir.file(".out-" + std::to_string(s_count))), m_err(dir.file(".err-" + std::to_string(s_count))) {
    ++s_count;
    m_pid = ::fork();
    if (m_pid != 0) return;
    const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (uid && !BecomeUser(*uid, *uid)) _exit(125);
    std::vector<char*> argv = {const_cast<char*>(TEMPOINK_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TEMPOINK_CLI, argv.data());
    _exit(127);
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;
  ~CliProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t pid() const { return m_pid; }
  void signal(int sig) const { ::kill(m_pid, sig); }
  // What its standard error holds so far.
  std::string errSoFar() const { return ReadAll(m_err); }
  std::string outSoFar() const { return ReadAll(m_out); }
  // Waits for its end, at most `limit`; a run still going then is killed.
  Ran wait(std::chrono::seconds limit = std::chrono::seconds(180)) {
    int status = 0;
    Ran r;
    const bool ended = waitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (ended) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      r.status = -2;
    }
    m_pid = -1;
    r.out = ReadAll(m_out);
    r.err = ReadAll(m_err);
    std::filesystem::remove(m_out);
    std::filesystem::remove(m_err);
    return r;
  }

 private:
  static inline int s_count = 0;
  std::string m_out, m_err;
  pid_t m_pid = -1;
};

inline Ran runCli(const TempDir& dir, const std::vector<std::string>& args, std::optional<uid_t> uid = std::nullopt) {
  return CliProcess(dir, args, uid).wait();
}

// How many times the program's mark stands in a file's bytes.
inline int marksIn(const std::string& bytes) {
  int n = 0;
  for (std::size_t at = bytes.find("Tempoink v"); at != std::string::npos; at = bytes.find("Tempoink v", at + 1)) ++n;
  return n;
}

}  // namespace tempoink::test
