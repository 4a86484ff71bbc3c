// Which file or folder a name leads to: whether two names are one file, the
// current directory, the folder of a file, and whether one folder lies in
// another.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_error.h"

namespace huevox::platform {

// True when both names lead to one existing file or folder (links
// followed); false when either is missing or is neither a file nor a folder
// (a device, a pipe).
bool sameFile(const std::string& a, const std::string& b);

// Which file or folder a name leads to (links followed), as the system
// tells them apart: two names lead to one when their identities are equal.
// For a set of what has been seen, where sameFile would compare each with
// each.
struct FileIdentity {
  std::uint64_t volume = 0;  // the device, or the volume's serial number
  std::uint64_t index = 0;   // the inode, or the file index
  auto operator<=>(const FileIdentity&) const = default;
};

// Nothing when `name` is missing or neither a file nor a folder (a device,
// a pipe), as for sameFile.
std::optional<FileIdentity> identityOf(const std::string& name);

// The name of the current directory, as the system gives it.
FileStatus currentDirectory(std::string* path);

// The folder that holds `file`, as an absolute name: `file` read against
// `directory` (the current directory's name) when it is relative, less its
// last part, as it is written (no link followed, no "." or ".." taken out):
// "/a/b" for "/a/b/c.wad", "/" for "/c.wad".
std::string folderOfFile(const std::string& file, const std::string& directory);

// Whether `folder` is `root` or lies inside it, both as they resolve now
// (links followed); false when either cannot be resolved.
bool isWithinFolder(const std::string& folder, const std::string& root);

}  // namespace huevox::platform
