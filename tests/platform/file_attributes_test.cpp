/*
 * Checks that CarryFileAttributes copies owner, group, mode, extended attributes and the access
 * ACL from an original onto a newly written file. It also checks how PosixAclRestrictsAccess and
 * Nfs4AclRestrictsAccess judge ACL bytes. Helpers build both ACL formats by hand, read and set
 * attributes, and ask a child process running as another user whether it can open a file. This
 * lets the kernel itself confirm an ACL's effect, not just a byte comparison. The AnInPlaceSave
 * tests need root to hand files to arbitrary ids and are skipped otherwise; one of them mounts
 * ramfs in a private mount namespace so the destination cannot hold attributes.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::BecomeUser;
using test::RunInChild;
using test::TempDir;

// POSIX ACL entries in their extended-attribute form.
constexpr uint16_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10, kOthers = 0x20;
// Id written for entries that name no one (owner, owning group, mask, others); only the kUser and
// kGroup entries below are given a real id.
constexpr uint32_t kNoId = 0xFFFFFFFF;
// One ACL entry as acl() lays it out: the three fields become the 8 bytes of that entry.
struct AclEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id = kNoId;
};
// Builds the attribute value: a 4-byte header whose first byte is 2, then 8 bytes per entry with
// tag, permissions and id each written low byte first. For example, {kOwner, 6} becomes 01 00 06
// 00 FF FF FF FF, so a one-entry ACL is 12 bytes long.
std::vector<uint8_t> acl(const std::vector<AclEntry>& entries) {
  std::vector<uint8_t> out = {2, 0, 0, 0};
  for (const AclEntry& e : entries) {
    // Little-endian split of each field; an id of 1111 (0x457) is written as 57 04 00 00.
    const uint8_t bytes[8] = {static_cast<uint8_t>(e.tag),         static_cast<uint8_t>(e.tag >> 8),
                              static_cast<uint8_t>(e.permissions), static_cast<uint8_t>(e.permissions >> 8),
                              static_cast<uint8_t>(e.id),          static_cast<uint8_t>(e.id >> 8),
                              static_cast<uint8_t>(e.id >> 16),    static_cast<uint8_t>(e.id >> 24)};
    out.insert(out.end(), bytes, bytes + 8);
  }
  return out;
}
// Everyone may read, except the user 1111; the owner may write.
const std::vector<uint8_t> kDenyingAcl =
    acl({{kOwner, 6}, {kUser, 0, 1111}, {kOwningGroup, 4}, {kMask, 4}, {kOthers, 4}});

// Any getxattr failure, such as a missing attribute, an unsupported file system or a value over
// 4096 bytes, yields the marker "(none)", which the tests compare against to assert that an
// attribute is absent.
std::string xattr(const std::string& path, const char* name) {
  char value[4096];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
}

// Flag 0 lets setxattr either create the attribute or replace an existing one.
bool setXattr(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}
// Overload for binary values such as ACL bytes, which may hold zero bytes a std::string literal
// would cut short.
bool setXattr(const std::string& path, const char* name, const std::vector<uint8_t>& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The destination is opened write-only and created with mode 0600 when it does not exist yet,
// which the tests use when the new file has no name on disk. Both descriptors are closed once the
// carry returns.
AttributeCarry carry(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  AttributeCarry result = CarryFileAttributes(in, out);
  ::close(in);
  ::close(out);
  return result;
}

// Flattens a result into one string, "ok" or "failed: <reason>", followed by "; not carried:
// <name>" for each item. A whole outcome can then be compared in one EXPECT_EQ and sent back from
// a child process as text.
std::string describe(const AttributeCarry& result) {
  std::string out = result.ok ? "ok" : "failed: " + result.reason;
  for (const std::string& n : result.notCarried) out += "; not carried: " + n;
  return out;
}

// "uid:gid mode" of the file, the mode in octal.
std::string ownerAndMode(const std::string& path) {
  struct stat st {};
  // A missing file gives "(none)" rather than a zero owner and mode.
  if (::stat(path.c_str(), &st) != 0) return "(none)";
  char mode[8];
  // Mask 07777 keeps the set-id, sticky and permission bits and drops the file type; "%04o" prints
  // 0644 as "0644" and 06750 as "6750".
  std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + mode;
}

// Whether the user may open the file for reading, asked of the system itself.
bool userMayRead(uid_t uid, const std::string& path) {
  // The check runs in a child, so dropping to uid leaves the test process root for the rest of the
  // test. Any answer other than "yes", including "no user", counts as not readable.
  return RunInChild([&] {
           if (!BecomeUser(uid, uid)) return "no user";
           const int fd = ::open(path.c_str(), O_RDONLY);
           if (fd >= 0) ::close(fd);
           return fd >= 0 ? "yes" : "no";
         }) == "yes";
}

// Each test gets a fresh TempDir, and SetUp opens it to 0755 so the other uids used below can
// reach files inside.
class AnInPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners";
    // Other users reach the files.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
  TempDir dir;
};

// The photo carries a user tag, a security label, a denying ACL and a trusted attribute.
// Everything except the trusted one must reach the new file, yet notCarried stays empty, so
// leaving trusted out is not reported as a loss.
TEST_F(AnInPlaceSave, CarriesOwnerModeAttributesAndTheAclThatDeniesAUser) {
  const std::string photo = dir.write("photo.jpg", "original");
  ASSERT_EQ(::chown(photo.c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);
  ASSERT_TRUE(setXattr(photo, "user.xdg.tags", "holiday,family"));
  ASSERT_TRUE(setXattr(photo, "security.tempoink-test", "label"));
  ASSERT_TRUE(setXattr(photo, "system.posix_acl_access", kDenyingAcl));
  ASSERT_TRUE(setXattr(photo, "trusted.tempoink-test", "the file system's own"));
  // Preconditions: 1111 is refused by its named entry, while 1112 falls to the others entry, which
  // grants read.
  ASSERT_FALSE(userMayRead(1111, photo));
  ASSERT_TRUE(userMayRead(1112, photo));

  const std::string made = dir.write("new.jpg", "stamped");
  const AttributeCarry result = carry(photo, made);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_TRUE(result.notCarried.empty());

  EXPECT_EQ(ownerAndMode(made), "1234:2345 0644");
  EXPECT_EQ(xattr(made, "user.xdg.tags"), "holiday,family");
  EXPECT_EQ(xattr(made, "security.tempoink-test"), "label");
  // The ACL is compared byte for byte with the original's, and its effect is checked again below
  // through the kernel.
  EXPECT_EQ(xattr(made, "system.posix_acl_access"), xattr(photo, "system.posix_acl_access"));
  EXPECT_EQ(xattr(made, "trusted.tempoink-test"), "(none)");
  // The user the ACL denied still cannot read the photo; others still can.
  EXPECT_FALSE(userMayRead(1111, made));
  EXPECT_TRUE(userMayRead(1112, made));
}

// The mode 06750 must still be on the new file after its owner is set to 1234:2345, so the set-id
// bits have to survive the ownership change the carry makes.
TEST_F(AnInPlaceSave, KeepsTheSetIdBitsThatAChangeOfOwnerClears) {
  const std::string photo = dir.write("photo.jpg", "original");
  ASSERT_EQ(::chown(photo.c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 06750), 0);
  const std::string made = dir.write("new.jpg", "stamped");
  ASSERT_TRUE(carry(photo, made).ok);
  EXPECT_EQ(ownerAndMode(made), "1234:2345 6750");
}

// A non-root user cannot give a file to 1111, but as a member of 2345 may give it that group. The
// expected result is success, the owner named in notCarried, the new file at 1234:2345 with mode
// 0664, and the user tag copied.
TEST_F(AnInPlaceSave, ByAUserCarriesTheGroupAndSaysTheOwnerStayedBehind) {
  // A photo of user 1111 in a shared folder, writable by its group 2345,
  // saved by user 1234 of that group.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string photo = dir.write("photo.jpg", "original");
  ASSERT_EQ(::chown(photo.c_str(), 1111, 2345), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0664), 0);
  ASSERT_TRUE(setXattr(photo, "user.xdg.tags", "shared"));
  // Only a name: carry creates the file inside the child as uid 1234, which the 0777 folder
  // allows.
  const std::string made = dir.file("new.jpg");
  const std::string answer = RunInChild([&] {
    if (!BecomeUser(1234, 1234, {2345})) return std::string("no user");
    return describe(carry(photo, made));
  });
  EXPECT_EQ(answer, "ok; not carried: owner 1111");
  EXPECT_EQ(ownerAndMode(made), "1234:2345 0664");
  EXPECT_EQ(xattr(made, "user.xdg.tags"), "shared");
}

// Runs body in a child with a file system without extended attributes
// (ramfs) mounted at `mountPoint`, in a mount name space of its own, so
// nothing stays mounted whatever happens. "skip" when it cannot be made.
std::string withRamfs(const std::string& mountPoint, const std::function<std::string()>& body) {
  // unshare gives the child its own mount table. Making "/" recursively private stops the ramfs
  // mount from propagating back, and the mount vanishes when the child exits. Any failed step
  // answers "skip" for the caller to turn into GTEST_SKIP.
  return RunInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mountPoint.c_str(), "ramfs", 0, nullptr) != 0)
      return std::string("skip");
    return body();
  });
}

// Expected per line: ramfs to ramfs is ok, and a plain source is ok. A lost user tag fails, and a
// lost ACL fails. A lost security label only appears in notCarried. The last line shows new.jpg,
// created by carry with 0600, took the source's 0640 and root's 0:0.
TEST_F(AnInPlaceSave, OnAFileSystemWithoutAttributesFailsOnlyForWhatWouldBeLost) {
  const std::string ram = dir.file("ram");
  ASSERT_EQ(::mkdir(ram.c_str(), 0755), 0);
  const std::string plain = dir.write("plain.jpg", "x");
  const std::string tagged = dir.write("tagged.jpg", "x");
  ASSERT_TRUE(setXattr(tagged, "user.xdg.tags", "holiday"));
  const std::string denying = dir.write("denying.jpg", "x");
  ASSERT_TRUE(setXattr(denying, "system.posix_acl_access", kDenyingAcl));
  const std::string labelled = dir.write("labelled.jpg", "x");
  ASSERT_TRUE(setXattr(labelled, "security.tempoink-test", "label"));

  const std::string answer = withRamfs(ram, [&] {
    std::string out;
    // Both files where nothing can have attributes: nothing to carry.
    const int fd = ::open((ram + "/photo.jpg").c_str(), O_WRONLY | O_CREAT, 0640);
    ::close(fd);
    out += describe(carry(ram + "/photo.jpg", ram + "/new.jpg")) + "\n";
    out += describe(carry(plain, ram + "/plain.jpg")) + "\n";
    out += describe(carry(tagged, ram + "/tagged.jpg")) + "\n";
    out += describe(carry(denying, ram + "/denying.jpg")) + "\n";
    out += describe(carry(labelled, ram + "/labelled.jpg")) + "\n";
    return out + ownerAndMode(ram + "/new.jpg");
  });
  if (answer == "skip") GTEST_SKIP() << "cannot mount a file system without extended attributes here";
  // The message is taken from strerror, so the expectation matches the C library's own wording for
  // EOPNOTSUPP.
  const std::string unsupported = std::strerror(EOPNOTSUPP);
  EXPECT_EQ(answer, "ok\nok\nfailed: the extended attribute user.xdg.tags cannot be carried: " + unsupported +
                        "\nfailed: the access control list (system.posix_acl_access) cannot be carried: " +
                        unsupported + "\nok; not carried: security.tempoink-test: " + unsupported + "\n0:0 0640");
}

// An ACL of only owner, owning group and others says nothing the mode does not. A named user, a
// named group or a mask entry each count as restricting.
TEST(APosixAcl, RestrictsAccessWhenItNamesSomeoneOrHasAMask) {
  EXPECT_FALSE(PosixAclRestrictsAccess(acl({{kOwner, 6}, {kOwningGroup, 4}, {kOthers, 4}})));
  EXPECT_TRUE(PosixAclRestrictsAccess(kDenyingAcl));
  EXPECT_TRUE(PosixAclRestrictsAccess(acl({{kOwner, 6}, {kGroup, 0, 77}, {kOwningGroup, 4}, {kOthers, 4}})));
  EXPECT_TRUE(PosixAclRestrictsAccess(acl({{kOwner, 6}, {kOwningGroup, 4}, {kMask, 0}, {kOthers, 4}})));
  // What cannot be read as an ACL is taken to restrict.
  std::vector<uint8_t> cut = acl({{kOwner, 6}});
  // Dropping the last byte leaves 11 bytes, which is not 4 plus a multiple of 8.
  cut.pop_back();
  EXPECT_TRUE(PosixAclRestrictsAccess(cut));
  std::vector<uint8_t> version = acl({{kOwner, 6}});
  // The header version becomes 1 instead of the 2 that acl() writes.
  version[0] = 1;
  EXPECT_TRUE(PosixAclRestrictsAccess(version));
  // Empty input is also taken to restrict.
  EXPECT_TRUE(PosixAclRestrictsAccess({}));
}

// An NFSv4 ACL entry: type, flags, mask and who, XDR.
std::vector<uint8_t> nfs4Entry(uint32_t type, const std::string& who) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v) {
    // Shifts of 24, 16, 8, 0 emit the most significant byte first, as XDR requires.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  put(type);
  put(0);
  put(0x1F);
  put(static_cast<uint32_t>(who.size()));
  out.insert(out.end(), who.begin(), who.end());
  while (out.size() % 4) out.push_back(0);
  return out;
}
std::vector<uint8_t> nfs4Acl(const std::vector<std::vector<uint8_t>>& entries) {
  // The entry count is a big-endian word with only its low byte set, which holds for the few
  // entries these tests use.
  std::vector<uint8_t> out = {0, 0, 0, static_cast<uint8_t>(entries.size())};
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// Only allow entries (type 0) for OWNER@, GROUP@ and EVERYONE@ leave access to the mode. A type-1
// entry or a named principal restricts. So do a buffer cut by 4 bytes, one trailing extra byte,
// and empty input.
TEST(AnNfs4Acl, RestrictsAccessWhenItDeniesOrNamesSomeone) {
  EXPECT_FALSE(
      Nfs4AclRestrictsAccess(nfs4Acl({nfs4Entry(0, "OWNER@"), nfs4Entry(0, "GROUP@"), nfs4Entry(0, "EVERYONE@")})));
  EXPECT_TRUE(Nfs4AclRestrictsAccess(nfs4Acl({nfs4Entry(0, "OWNER@"), nfs4Entry(1, "EVERYONE@")})));
  EXPECT_TRUE(Nfs4AclRestrictsAccess(nfs4Acl({nfs4Entry(0, "OWNER@"), nfs4Entry(0, "bob@example.org")})));
  std::vector<uint8_t> cut = nfs4Acl({nfs4Entry(0, "OWNER@")});
  cut.resize(cut.size() - 4);
  EXPECT_TRUE(Nfs4AclRestrictsAccess(cut));
  std::vector<uint8_t> extra = nfs4Acl({nfs4Entry(0, "OWNER@")});
  extra.push_back(0);
  EXPECT_TRUE(Nfs4AclRestrictsAccess(extra));
  EXPECT_TRUE(Nfs4AclRestrictsAccess({}));
}

}  // namespace
}  // namespace tempoink
