#pragma once
// Running part of a test in a child process: as another user, in a mount
// name space of its own, or as a second program holding a lock. The child
// answers with a text; a child that crashes or ends otherwise says so.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace tempoink::test {

// Runs body in a forked child and returns the text it returns. The child
// ends with _exit: nothing of the test's own state is torn down twice.
inline std::string RunInChild(const std::function<std::string()>& body) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(pipe[0]);
    std::string out;
    try {
      out = body();
    } catch (...) {
      out = "exception in the child";
    }
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(pipe[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally";
  return out;
}

// In a child: becomes the user uid with the group gid and the given
// supplementary groups (needs root). False when it could not.
inline bool BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

}  // namespace tempoink::test
