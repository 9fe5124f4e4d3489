#include "platform/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

std::string lockFile(const TempDir& dir) { return dir.file(std::string(kFolderLockName)); }

// Another run: a process that takes the folder's lock, says whether it was
// admitted, and holds the lock until told to let go (or is killed). With a
// start gate, it tries only when the gate opens, together with the others.
class OtherRun {
 public:
  OtherRun(const std::string& folder, const std::string& plan, int gate = -1) {
    int answer[2], command[2];
    if (::pipe(answer) != 0 || ::pipe(command) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      // Only its own ends stay open: the test's other runs and locks must
      // not live on in this process.
      ::dup2(answer[1], kAnswerFd);
      ::dup2(command[0], kCommandFd);
      if (gate >= 0) ::dup2(gate, kGateFd);
      ::close_range(3, kAnswerFd - 1, 0);
      ::close_range(kGateFd + 1, ~0U, 0);
      if (gate < 0) ::close(kGateFd);
      char byte;
      if (gate >= 0) (void)::read(kGateFd, &byte, 1);  // the gate opens when its writer closes
      LockRefusal refusal;
      std::optional<FolderLock> lock = FolderLock::Acquire(folder, plan, &refusal);
      const std::string said = lock ? "admitted\n" : "refused " + refusal.reason + "\n";
      (void)::write(kAnswerFd, said.data(), said.size());
      (void)::read(kCommandFd, &byte, 1);
      lock.reset();
      ::_exit(0);
    }
    ::close(answer[1]);
    ::close(command[0]);
    m_answer = answer[0];
    m_command = command[1];
  }
  ~OtherRun() {
    if (m_pid > 0) Release();
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  // "admitted" or "refused REASON".
  std::string Answer() {
    if (!m_said.empty()) return m_said;
    char c;
    while (::read(m_answer, &c, 1) == 1 && c != '\n') m_said += c;
    return m_said;
  }
  bool Admitted() { return Answer() == "admitted"; }
  void Release() {
    ::close(m_command);
    ::close(m_answer);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  void Kill() {
    ::kill(m_pid, SIGKILL);
    Release();
  }
  long Pid() const { return m_pid; }

 private:
  static constexpr int kAnswerFd = 100, kCommandFd = 101, kGateFd = 102;
  pid_t m_pid = -1;
  int m_answer = -1, m_command = -1;
  std::string m_said;
};

LockHolder holder(long pid) { return {ThisProcessAsHolder().host, pid}; }

TEST(AFolderLock, RefusesASecondRunAtOnceNamingTheHolder) {
  TempDir dir;
  OtherRun first(dir.path(), "");
  ASSERT_TRUE(first.Admitted()) << first.Answer();
  EXPECT_TRUE(std::filesystem::is_regular_file(lockFile(dir)));

  LockRefusal refusal;
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));
  EXPECT_EQ(refusal.holders, std::vector<LockHolder>{holder(first.Pid())});
  EXPECT_EQ(refusal.plan, "");
  EXPECT_EQ(refusal.reason, dir.path() + " is in use by another run: host " + ThisProcessAsHolder().host +
                                ", process " + std::to_string(first.Pid()));
  EXPECT_FALSE(refusal.unsupported);
  // A shard of any plan is refused as well; so is a run in another spelling of the folder.
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "plan-1"));
  EXPECT_FALSE(FolderLock::Acquire(dir.path() + "./", ""));

  first.Release();
  std::optional<FolderLock> mine = FolderLock::Acquire(dir.path(), "", &refusal);
  ASSERT_TRUE(mine) << refusal.reason;
  OtherRun second(dir.path(), "");
  EXPECT_EQ(second.Answer(), "refused " + dir.path() + " is in use by another run: host " + ThisProcessAsHolder().host +
                                 ", process " + std::to_string(::getpid()));
  // The last holder takes its file away.
  mine.reset();
  EXPECT_FALSE(std::filesystem::exists(lockFile(dir)));
}

TEST(AFolderLock, AdmitsTheShardsOfOnePlanAndRefusesEveryOtherRun) {
  TempDir dir;
  OtherRun shard1(dir.path(), "plan-7");
  ASSERT_TRUE(shard1.Admitted()) << shard1.Answer();
  OtherRun shard2(dir.path(), "plan-7");
  ASSERT_TRUE(shard2.Admitted()) << shard2.Answer();

  LockRefusal refusal;
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));
  EXPECT_EQ(refusal.plan, "plan-7");
  EXPECT_EQ(refusal.holders, (std::vector<LockHolder>{holder(shard1.Pid()), holder(shard2.Pid())}));
  EXPECT_EQ(refusal.reason, dir.path() + " is in use by the runs of plan plan-7: host " + ThisProcessAsHolder().host +
                                ", process " + std::to_string(shard1.Pid()) + ", host " + ThisProcessAsHolder().host +
                                ", process " + std::to_string(shard2.Pid()));
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "plan-8", &refusal));
  EXPECT_EQ(refusal.plan, "plan-7");

  // One shard leaves: the plan still holds the folder, and the file names the one left.
  shard1.Release();
  EXPECT_TRUE(std::filesystem::exists(lockFile(dir)));
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "plan-8", &refusal));
  EXPECT_EQ(refusal.holders, std::vector<LockHolder>{holder(shard2.Pid())});
  {
    std::optional<FolderLock> third = FolderLock::Acquire(dir.path(), "plan-7", &refusal);
    ASSERT_TRUE(third) << refusal.reason;
  }
  shard2.Release();
  EXPECT_FALSE(std::filesystem::exists(lockFile(dir)));
  // Free again: a run alone, and after it another plan.
  EXPECT_TRUE(FolderLock::Acquire(dir.path(), ""));
  EXPECT_TRUE(FolderLock::Acquire(dir.path(), "plan-8"));
}

TEST(AFolderLock, IsLetGoWhenItsHolderIsKilled) {
  TempDir dir;
  OtherRun killed(dir.path(), "");
  ASSERT_TRUE(killed.Admitted());
  killed.Kill();
  EXPECT_TRUE(std::filesystem::exists(lockFile(dir)));  // left behind, and taken over
  std::optional<FolderLock> mine = FolderLock::Acquire(dir.path());
  ASSERT_TRUE(mine);
  mine.reset();
  EXPECT_FALSE(std::filesystem::exists(lockFile(dir)));

  // A killed shard's line is not named while another shard of its plan goes on.
  OtherRun shard1(dir.path(), "p"), shard2(dir.path(), "p");
  ASSERT_TRUE(shard1.Admitted());
  ASSERT_TRUE(shard2.Admitted());
  shard1.Kill();
  LockRefusal refusal;
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));
  EXPECT_EQ(refusal.holders, std::vector<LockHolder>{holder(shard2.Pid())});
}

// Runs started together: whatever the order the system gives them, the
// admitted ones are one run alone or shards of one plan.
TEST(AFolderLock, AdmitsOnlyOneRunOrOnePlanOfRunsStartedTogether) {
  for (int round = 0; round < 8; ++round) {
    TempDir dir;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const std::vector<std::string> plans = {"A", "", "B", "A", "", "B", "A", "B"};
    std::vector<std::unique_ptr<OtherRun>> runs;
    for (const std::string& plan : plans) runs.push_back(std::make_unique<OtherRun>(dir.path(), plan, gate[0]));
    ::close(gate[1]);
    ::close(gate[0]);
    std::vector<std::string> admitted;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::string answer = runs[i]->Answer();
      if (answer == "admitted")
        admitted.push_back(plans[i]);
      else
        EXPECT_EQ(answer.rfind("refused " + dir.path() + " is in use by ", 0), 0u) << answer;
    }
    ASSERT_FALSE(admitted.empty()) << "round " << round;
    if (admitted[0].empty()) {
      EXPECT_EQ(admitted.size(), 1u) << "round " << round;
    } else {
      for (const std::string& plan : admitted) EXPECT_EQ(plan, admitted[0]) << "round " << round;
    }
    runs.clear();
    EXPECT_FALSE(std::filesystem::exists(lockFile(dir))) << "round " << round;
  }
}

// Holds the guard of the folder's lock file, as a run being admitted does.
class GuardHolder {
 public:
  explicit GuardHolder(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 1;
    m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &fl) == 0;
  }
  ~GuardHolder() { Close(); }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  bool held() const { return m_held; }

 private:
  int m_fd;
  bool m_held = false;
};

TEST(AFolderLock, WaitsForAnAdmissionUnderWayAndGivesUpOnAStuckOne) {
  TempDir dir;
  {
    GuardHolder stuck(lockFile(dir));
    ASSERT_TRUE(stuck.held());
    OtherRun waiting(dir.path(), "");
    EXPECT_EQ(waiting.Answer(), "refused " + dir.path() + " is in use by another run: its lock stays busy");
  }
  GuardHolder brief(lockFile(dir));
  ASSERT_TRUE(brief.held());
  OtherRun waiting(dir.path(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  brief.Close();
  EXPECT_EQ(waiting.Answer(), "admitted");
}

TEST(AFolderLock, SaysWhyItCannotBeTaken) {
  TempDir dir;
  LockRefusal refusal;
  EXPECT_FALSE(FolderLock::Acquire(dir.file("missing"), "", &refusal));
  EXPECT_EQ(refusal.reason.rfind("the folder cannot be locked: " + dir.file("missing") + "/.tempoink.lock: ", 0), 0u)
      << refusal.reason;
  ASSERT_EQ(::mkdir(lockFile(dir).c_str(), 0755), 0);
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));
  EXPECT_EQ(refusal.reason, "the folder cannot be locked: " + lockFile(dir) + ": " + std::strerror(EISDIR));
  ::rmdir(lockFile(dir).c_str());
  ASSERT_EQ(::mkfifo(lockFile(dir).c_str(), 0666), 0);
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));  // at once: the pipe is never waited on
  EXPECT_EQ(refusal.reason, "the folder cannot be locked: " + lockFile(dir) + " is not a regular file");
  ::unlink(lockFile(dir).c_str());
  ASSERT_EQ(::symlink("elsewhere", lockFile(dir).c_str()), 0);
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), "", &refusal));
  EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
  ::unlink(lockFile(dir).c_str());
  for (const char* plan :
       {"a b", "a\nplan x", "ü", "0123456789012345678901234567890123456789012345678901234567890123x"})
    EXPECT_FALSE(FolderLock::Acquire(dir.path(), plan)) << plan;
  EXPECT_TRUE(FolderLock::Acquire(dir.path(), "batch-2024.06_01"));
}

TEST(AFolderLock, LeftByAnotherUserIsTakenOverWhenNobodyHoldsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // A lock file only its owner may write, as an older run of another user left it.
  dir.write(std::string(kFolderLockName), "plan -\nother-host 99\n");
  ASSERT_EQ(::chown(lockFile(dir).c_str(), 2222, 2222), 0);
  ASSERT_EQ(::chmod(lockFile(dir).c_str(), 0644), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(1111) != 0 || ::setuid(1111) != 0) ::_exit(2);
    std::optional<FolderLock> lock = FolderLock::Acquire(dir.path());
    const bool admitted = lock.has_value();
    lock.reset();
    ::_exit(admitted ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(lockFile(dir)));
}

TEST(AFolderLock, MovesWithItsOwnerAndIsLetGoOnce) {
  TempDir dir;
  std::optional<FolderLock> lock = FolderLock::Acquire(dir.path());
  ASSERT_TRUE(lock);
  FolderLock moved = std::move(*lock);
  lock.reset();  // the moved-from lock holds nothing
  EXPECT_FALSE(FolderLock::Acquire(dir.path()));
  moved.Release();
  moved.Release();
  EXPECT_TRUE(FolderLock::Acquire(dir.path()));
}

}  // namespace
}  // namespace tempoink
