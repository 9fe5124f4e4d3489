// POSIX ACL as an extended attribute (system.posix_acl_access, _default),
// little-endian:
//   u32 version (2), then entries of  u16 tag  u16 permissions  u32 id
//   tags: 0x01 owner, 0x02 named user, 0x04 owning group, 0x08 named group,
//         0x10 mask, 0x20 others
// NFSv4 ACL (system.nfs4_acl), XDR, big-endian:
//   u32 count, then entries of  u32 type (0 allow, 1 deny, 2 audit, 3 alarm)
//   u32 flags  u32 access mask  u32 length  who (padded to 4 bytes)
#include "platform/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tempoink {
namespace {

constexpr uint16_t kAclNamedUser = 0x02, kAclNamedGroup = 0x08, kAclMask = 0x10;
constexpr uint32_t kNfs4Deny = 1;
constexpr std::string_view kPosixAclAccess = "system.posix_acl_access";
constexpr std::string_view kPosixAclDefault = "system.posix_acl_default";
constexpr std::string_view kNfs4Acl = "system.nfs4_acl";

uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string errorText(int error) { return std::strerror(error); }

// The names of the file's extended attributes; empty when it has none or the
// file system keeps none. False when they cannot be listed for another reason.
bool listNames(int fd, std::vector<std::string>& names, int& error) {
  std::vector<char> list;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      error = errno;
      return errno == ENOTSUP;
    }
    if (size == 0) return true;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) {
      error = errno;
      return false;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t length = ::strnlen(list.data() + at, static_cast<std::size_t>(got) - at);
      if (length > 0) names.emplace_back(list.data() + at, length);
      at += length + 1;
    }
    return true;
  }
  error = ERANGE;
  return false;
}

bool readValue(int fd, const std::string& name, std::vector<uint8_t>& value, int& error) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) {
      error = errno;
      return false;
    }
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
  error = ERANGE;
  return false;
}

}  // namespace

bool PosixAclRestrictsAccess(std::span<const uint8_t> value) {
  constexpr std::size_t kHeader = 4, kEntry = 8;
  if (value.size() < kHeader || (value.size() - kHeader) % kEntry != 0 || le32(value, 0) != 2) return true;
  for (std::size_t at = kHeader; at < value.size(); at += kEntry) {
    const uint16_t tag = le16(value, at);
    if (tag == kAclNamedUser || tag == kAclNamedGroup || tag == kAclMask) return true;
  }
  return false;
}

bool Nfs4AclRestrictsAccess(std::span<const uint8_t> value) {
  if (value.size() < 4) return true;
  const uint32_t count = be32(value, 0);
  std::size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (value.size() - at < 16) return true;
    const uint32_t type = be32(value, at), length = be32(value, at + 12);
    at += 16;
    const std::size_t padded = (static_cast<std::size_t>(length) + 3) / 4 * 4;
    if (value.size() - at < padded) return true;
    const std::string_view who(reinterpret_cast<const char*>(value.data() + at), length);
    at += padded;
    if (type == kNfs4Deny || (who != "OWNER@" && who != "GROUP@" && who != "EVERYONE@")) return true;
  }
  return at != value.size();
}

AttributeCarry CarryFileAttributes(int from, int to) {
  AttributeCarry result;
  auto fail = [&](std::string reason) {
    result.ok = false;
    result.reason = std::move(reason);
    return result;
  };
  struct stat original {
  }, made{};
  if (::fstat(from, &original) != 0 || ::fstat(to, &made) != 0)
    return fail("the file's owner and mode cannot be read: " + errorText(errno));

  // Owner and group first: a change of owner may clear set-id bits, which
  // the mode then puts back where the original has them.
  if (made.st_uid != original.st_uid || made.st_gid != original.st_gid) {
    if (::fchown(to, original.st_uid, original.st_gid) != 0) {
      if (errno != EPERM) return fail("the owner cannot be carried: " + errorText(errno));
      // Only root gives a file away; a user may still give it a group of theirs.
      result.notCarried.push_back("owner " + std::to_string(original.st_uid));
      if (made.st_gid != original.st_gid && ::fchown(to, static_cast<uid_t>(-1), original.st_gid) != 0)
        result.notCarried.push_back("group " + std::to_string(original.st_gid));
    }
  }

  std::vector<std::string> names;
  int error = 0;
  if (!listNames(from, names, error)) return fail("the extended attributes cannot be read: " + errorText(error));
  for (const std::string& name : names) {
    const bool user = startsWith(name, "user.");
    const bool security = startsWith(name, "security.");
    const bool posixAcl = name == kPosixAclAccess || name == kPosixAclDefault;
    const bool nfs4Acl = name == kNfs4Acl;
    // Other name spaces (trusted.*, the file system's own) belong to the
    // file system and its tools, not to the photo.
    if (!user && !security && !posixAcl && !nfs4Acl) continue;
    std::vector<uint8_t> value;
    if (!readValue(from, name, value, error)) {
      if (error == ENODATA) continue;  // removed meanwhile
      if (security) {
        result.notCarried.push_back(name + ": " + errorText(error));
        continue;
      }
      return fail(name + " cannot be read: " + errorText(error));
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    error = errno;
    const bool restricts = posixAcl ? PosixAclRestrictsAccess(value) : nfs4Acl ? Nfs4AclRestrictsAccess(value) : false;
    if (user || restricts) {
      return fail((restricts ? "the access control list (" + name + ") cannot be carried: "
                             : "the extended attribute " + name + " cannot be carried: ") +
                  errorText(error));
    }
    result.notCarried.push_back(name + ": " + errorText(error));
  }

  if (::fchmod(to, original.st_mode & 07777) != 0) return fail("the mode cannot be carried: " + errorText(errno));
  return result;
}

}  // namespace tempoink
