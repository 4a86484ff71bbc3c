// Whole files by name, for huevox2-map, whose failures come back as the
// system's own description instead of ending the run; and what it asks of
// names: one file or two, the folders they lie in. Also the last write of
// the standard output.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace huevox {

// Reads a whole regular file; on failure false, with the system's
// description of the failure in `error`.
bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error);

// Reads a whole archive as readWholeFile does, holding a reader's lock while
// it reads, so that it never reads one that a pass is writing (the pass
// holds the exclusive lock meanwhile). A lock held elsewhere is waited for
// a little (kArchiveLockWaitMilliseconds); then the read is refused, with words that
// say so in `error`.
inline constexpr int kArchiveLockWaitMilliseconds = 3000;
bool readWholeArchive(const std::string& name, std::vector<unsigned char>& bytes,
                      std::string& error);

enum class WholeWrite { Written, NameTaken, Failed };
// Writes `bytes` to `name` through a temporary file in the same directory,
// synced before it takes the name, so that a reader sees the old file or
// the whole new one. Without `replace` an existing entry of the name is left
// alone (NameTaken). On Failed, `error` holds the system's description.
WholeWrite writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                               bool replace, std::string& error);

// True when both names lead to one existing file or folder (links
// followed); a device or a pipe is never the same as anything.
bool isSameFile(const std::string& a, const std::string& b);

// Which file or folder a name leads to (links followed): equal for two
// names of one, so that what was seen can go in a set. Nothing when the
// name is missing or leads to a device or a pipe.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& name);

// The name of the current directory; false, with the system's description
// of the failure in `error`, when it cannot be found (it was removed).
bool currentDirectoryName(std::string& path, std::string& error);

// The folder that holds `file`, as an absolute name: `file` read against
// `directory` (the current directory's name) when it is relative, less its
// last part, as it is written (no link followed, no "." or ".." taken out).
std::string absoluteFolderOf(const std::string& file, const std::string& directory);

// `name` in `folder`, joined by the system's own separator ("/", "\\").
std::string nameInFolder(const std::string& folder, const std::string& name);

// Whether `folder` is `root` or lies inside it, both as they resolve now
// (links followed); false when either cannot be resolved.
bool folderLiesWithin(const std::string& folder, const std::string& root);

// Hands what is still held for the standard output to the system; false,
// with the system's description of the failure in `error`, when that write
// fails.
bool finishStandardOutput(std::string& error);

}  // namespace huevox
