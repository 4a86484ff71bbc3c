// POSIX answers behind file_identity.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_status_posix.h"

namespace huevox::platform {
namespace {

// A file or a folder: what can be the same as another; a device or a pipe
// is never.
bool isFileOrFolder(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// `name` with every link, "." and ".." resolved; nothing when some part of
// it is missing.
std::optional<std::string> resolved(const std::string& name) {
  char* path = ::realpath(name.c_str(), nullptr);
  if (path == nullptr) return std::nullopt;
  std::string result(path);
  std::free(path);
  return result;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  if (!isFileOrFolder(first) || !isFileOrFolder(second)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<FileIdentity> identityOf(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !isFileOrFolder(st)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileStatus currentDirectory(std::string* path) {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return posix::statusFromErrno(errno);
    buffer.resize(buffer.size() * 2);
  }
  *path = buffer.data();
  return {};
}

std::string folderOfFile(const std::string& file, const std::string& directory) {
  std::string name = file;
  if (name.empty() || name.front() != '/') {
    name = directory;
    if (!name.empty() && name.back() != '/') name += '/';
    name += file;
  }
  const std::size_t last = name.find_last_of('/');
  if (last == std::string::npos) return "";
  // The separators before the last part go with it; the root stays.
  std::size_t end = last;
  while (end > 0 && name[end - 1] == '/') --end;
  return end == 0 ? name.substr(0, 1) : name.substr(0, end);
}

bool isWithinFolder(const std::string& folder, const std::string& root) {
  const std::optional<std::string> inner = resolved(folder);
  const std::optional<std::string> outer = resolved(root);
  if (!inner || !outer) return false;
  // Resolved names have no "." or "..", no doubled and no trailing "/".
  if (*outer == "/" || *inner == *outer) return true;
  return inner->size() > outer->size() && inner->compare(0, outer->size(), *outer) == 0 &&
         (*inner)[outer->size()] == '/';
}

}  // namespace huevox::platform
