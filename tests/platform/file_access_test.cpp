/*
 * Checks CheckMayReplace, which answers whether the current user may replace the file at a path
 * and, when not, why. Each AccessCase builds a folder and file with the given owners, modes and
 * ACL. The test asks first as root, then for every path inside a child process that has become
 * kUser, and compares the answers with rootMay and userMay. It runs only as root.
 */
#include "platform/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::BecomeUser;
using test::RunInChild;
using test::TempDir;

// Two distinct non-root ids: kUser asks the question, kOther owns the files that are not the
// user's.
constexpr uid_t kUser = 1111, kOther = 2222;

struct Place {
  const char* folder;
  mode_t folderMode;
  uid_t folderOwner;
};
struct AccessCase {
  const char* name;
  Place place;
  // With no file the answer depends on the folder: a new name in a shared folder is allowed, one
  // in a closed folder is not.
  mode_t fileMode;  // 0: no file there
  uid_t fileOwner;
  bool aclGrantsUser;  // an ACL entry lets kUser write
  bool userMay;        // the answer for kUser
  bool rootMay;        // the answer for root
};

// A folder everyone may change, one only its owner may, a sticky one.
constexpr Place kShared{"shared", 0777, 0}, kClosed{"closed", 0755, 0}, kSticky{"sticky", 01777, 0},
    kUsersSticky{"users", 01777, kUser};

// SaysWhy picks cases 0, 3, 5 and 6 by position, so reordering this table changes what that test
// checks.
const AccessCase kCases[] = {
    {"AnotherUsersReadOnlyPhotoInASharedFolder", kShared, 0644, kOther, false, false, true},
    {"APhotoEveryoneMayWrite", kShared, 0666, kOther, false, true, true},
    {"TheUsersOwnPhoto", kShared, 0644, kUser, false, true, true},
    {"TheUsersOwnWriteProtectedPhoto", kShared, 0444, kUser, false, false, false},
    {"APhotoAnAclLetsTheUserWrite", kShared, 0644, kOther, true, true, true},
    {"AWritablePhotoInAFolderTheUserMayNotChange", kClosed, 0666, kOther, false, false, true},
    {"AnotherUsersWritablePhotoInAStickyFolder", kSticky, 0666, kOther, false, false, true},
    {"TheUsersOwnPhotoInAStickyFolder", kSticky, 0644, kUser, false, true, true},
    {"APhotoInTheUsersOwnStickyFolder", kUsersSticky, 0666, kOther, false, true, true},
    {"ANewNameInASharedFolder", kShared, 0, 0, false, true, true},
    {"ANewNameInAFolderTheUserMayNotChange", kClosed, 0, 0, false, false, true},
    {"AWriteProtectedPhotoOfAnotherOwnerForRoot", kShared, 0444, kOther, false, false, false},
    {"APhotoOnlyItsOwnerMayWrite", kShared, 0200, kOther, false, false, true},
};

// ACL: the owner, kUser with read and write, the group, a mask, others.
std::vector<uint8_t> aclGrantingUser(mode_t mode) {
  // Each entry is eight little-endian bytes: tag, permissions, id; 0xFFFFFFFF is the no-id value
  // for the entries that name nobody.
  auto entry = [](uint16_t tag, uint16_t permissions, uint32_t id) {
    return std::vector<uint8_t>{static_cast<uint8_t>(tag),         0,
                                static_cast<uint8_t>(permissions), 0,
                                static_cast<uint8_t>(id),          static_cast<uint8_t>(id >> 8),
                                static_cast<uint8_t>(id >> 16),    static_cast<uint8_t>(id >> 24)};
  };
  // The system.posix_acl_access value starts with version 2 in four bytes.
  std::vector<uint8_t> out = {2, 0, 0, 0};
  // Owner, group and other take their bits from the mode, so 0644 gives 6, 4 and 4; the mask
  // allows read and write, so kUser's entry takes full effect.
  for (const auto& e :
       {entry(0x01, (mode >> 6) & 7, 0xFFFFFFFF), entry(0x02, 6, kUser), entry(0x04, (mode >> 3) & 7, 0xFFFFFFFF),
        entry(0x10, 6, 0xFFFFFFFF), entry(0x20, mode & 7, 0xFFFFFFFF)})
    out.insert(out.end(), e.begin(), e.end());
  return out;
}

class TheReplacePermission : public ::testing::Test {
 protected:
  void SetUp() override {
    // Acting as other users needs root, and the temp folder is opened to 0755 so kUser can reach
    // the folders inside it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
  std::string place(const AccessCase& c) {
    const std::string folder = dir.file(c.place.folder);
    ::mkdir(folder.c_str(), 0700);
    // Several cases share one folder, so the mkdir above may fail for later ones; the chown and
    // chmod still set the place's owner and mode.
    EXPECT_EQ(::chown(folder.c_str(), c.place.folderOwner, c.place.folderOwner), 0);
    EXPECT_EQ(::chmod(folder.c_str(), c.place.folderMode), 0);
    const std::string path = folder + "/" + c.name + ".jpg";
    // For a new name only the path comes back; no file is made.
    if (c.fileMode == 0) return path;
    dir.write(std::string(c.place.folder) + "/" + c.name + ".jpg", "photo");
    EXPECT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
    EXPECT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    if (c.aclGrantsUser) {
      const std::vector<uint8_t> acl = aclGrantingUser(c.fileMode);
      EXPECT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    }
    return path;
  }
  TempDir dir;
};

TEST_F(TheReplacePermission, IsTheUsersRealPermission) {
  std::vector<std::string> paths;
  std::string expectedUser, expectedRoot, actualRoot;
  for (const AccessCase& c : kCases) {
    paths.push_back(place(c));
    expectedUser += std::string(c.name) + (c.userMay ? " yes\n" : " no\n");
    expectedRoot += std::string(c.name) + (c.rootMay ? " yes\n" : " no\n");
    const WriteCheck check = CheckMayReplace(paths.back());
    actualRoot += std::string(c.name) + (check.allowed ? " yes\n" : " no\n");
    // The reason must be empty exactly when the answer is yes.
    EXPECT_EQ(check.reason.empty(), check.allowed) << c.name;
  }
  EXPECT_EQ(actualRoot, expectedRoot);
  // The switch to kUser happens only in the child, so this process stays root; a failed switch
  // returns "no user", which fails the comparison.
  const std::string actualUser = RunInChild([&] {
    if (!BecomeUser(kUser, kUser)) return std::string("no user");
    std::string out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const WriteCheck check = CheckMayReplace(paths[i]);
      out += std::string(kCases[i].name) + (check.allowed ? " yes\n" : " no\n");
    }
    return out;
  });
  EXPECT_EQ(actualUser, expectedUser);
}

TEST_F(TheReplacePermission, SaysWhy) {
  const std::string readOnly = place(kCases[0]), closed = place(kCases[5]), sticky = place(kCases[6]);
  const std::string reasons = RunInChild([&] {
    if (!BecomeUser(kUser, kUser)) return std::string("no user");
    return CheckMayReplace(readOnly).reason + "|" + CheckMayReplace(closed).reason + "|" +
           CheckMayReplace(sticky).reason;
  });
  EXPECT_EQ(reasons,
            "you have no permission to write it|you have no permission to change its folder|its folder lets only "
            "the file's owner replace it");
  // Even root is refused a file with no write bit at all, and gets this reason.
  EXPECT_EQ(CheckMayReplace(place(kCases[3])).reason, "it is write-protected");
  EXPECT_EQ(CheckMayReplace(dir.path()).reason, "it is not a regular file");
}

}  // namespace
}  // namespace tempoink
