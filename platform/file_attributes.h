#pragma once
// What a file is besides its bytes (owner, group, mode, extended attributes,
// access control lists), carried from a photo to the new file that replaces
// it, so that an in-place save changes the content only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tempoink {

struct AttributeCarry {
  bool ok = true;
  // Why the new file must not replace the old one (when not ok).
  std::string reason;
  // What stayed behind without harm: the owner where only root may give a
  // file away, a security label the user may not set, an ACL that says no
  // more than the mode.
  std::vector<std::string> notCarried;
};

// Gives the file open as `to` (the new file, written and not yet renamed)
// the owner and group of the file open as `from` (where permitted), its
// extended attributes (user.*; security.* where permitted), its ACLs
// (system.posix_acl_access and _default, system.nfs4_acl) and its mode, in
// this order, so that the mode comes last and stands as the original's.
// Not ok when a user attribute cannot be carried, or an ACL that restricts
// access beyond the mode; a file system without extended attributes is no
// failure when the original has none. `from` must be open for reading.
AttributeCarry CarryFileAttributes(int from, int to);

// A POSIX ACL in its extended-attribute form (version 2 header, then tag,
// permissions and id of each entry) says more than the mode: it names users
// or groups, or has a mask. Bytes that cannot be read as an ACL count as
// restricting.
bool PosixAclRestrictsAccess(std::span<const uint8_t> value);
// An NFSv4 ACL (system.nfs4_acl, XDR) says more than the mode: it denies, or
// names anyone other than OWNER@, GROUP@ and EVERYONE@.
bool Nfs4AclRestrictsAccess(std::span<const uint8_t> value);

}  // namespace tempoink
