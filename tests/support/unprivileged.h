#pragma once
// Runs a piece of a test as an unprivileged user: the tests may run as root,
// for whom file permissions do not hold.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tempoink::test {

struct UnprivilegedRun {
  bool exited = false;  // the child ended normally
  int status = -1;      // its exit status
  std::string text;     // what the body returned
};

// `body` runs in a child process (as the user "nobody" when the tests run as
// root); it returns an exit status and a text for the parent.
inline UnprivilegedRun RunUnprivileged(const std::function<std::pair<int, std::string>()>& body) {
  UnprivilegedRun run;
  int pipe[2];
  if (::pipe(pipe) != 0) return run;
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    ::close(pipe[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(125);
    const auto [status, text] = body();
    if (::write(pipe[1], text.data(), text.size()) < 0) _exit(126);
    _exit(status);
  }
  ::close(pipe[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    run.text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tempoink::test
