// Windows side of file_identity.h: a file's identity is its volume's serial
// number and its file index (GetFileInformationByHandle); names resolve with
// GetFinalPathNameByHandleW.
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_names_win.h"
#include "platform/file_status_win.h"

namespace huevox::platform {
namespace {

// A handle that may read a file's or a folder's attributes, links followed.
HANDLE openForAttributes(const std::string& name) {
  return ::CreateFileW(windows::wideName(name).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

using windows::isAbsoluteName;
using windows::isSeparator;

// The name with links followed, in the system's long form less its "\\?\"
// prefix; nothing when it does not lead anywhere.
std::optional<std::wstring> resolved(const std::string& name) {
  HANDLE file = openForAttributes(name);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length =
      ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  ::CloseHandle(file);
  if (length == 0 || length >= buffer.size()) return std::nullopt;
  std::wstring path(buffer.data(), length);
  if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
  while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
  return path;
}

// Equal as the system compares names: ignoring the case of letters.
bool sameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The root of the drive that `directory` lies on, for a name of the current
// drive ("\x"): "C:", or the share "\\server\share".
std::string driveOf(const std::string& directory) {
  if (directory.size() >= 2 && directory[1] == ':') return directory.substr(0, 2);
  if (!isAbsoluteName(directory)) return "";
  const std::size_t server = directory.find_first_of("\\/", 2);
  if (server == std::string::npos) return directory;
  const std::size_t share = directory.find_first_of("\\/", server + 1);
  return share == std::string::npos ? directory : directory.substr(0, share);
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& name) {
  HANDLE file = openForAttributes(name);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool isDisk = ::GetFileType(file) == FILE_TYPE_DISK;
  const bool read = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  if (!isDisk || !read) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool sameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = identityOf(a);
  const std::optional<FileIdentity> second = identityOf(b);
  return first && second && *first == *second;
}

FileStatus currentDirectory(std::string* path) {
  const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return windows::lastStatus();
  std::wstring buffer(length, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(length, buffer.data());
  if (written == 0 || written >= length) return windows::lastStatus();
  buffer.resize(written);
  *path = windows::narrowName(buffer);
  return {};
}

std::string folderOfFile(const std::string& file, const std::string& directory) {
  std::string name = file;
  if (!isAbsoluteName(file)) {
    if (!file.empty() && isSeparator(file[0])) {
      name = driveOf(directory) + file;
    } else {
      name = directory;
      if (!name.empty() && !isSeparator(name.back())) name += '\\';
      name += file;
    }
  }
  const std::size_t last = name.find_last_of("\\/");
  if (last == std::string::npos) return "";
  // The separators before the last part go with it; a root stays whole
  // ("C:\", "\\server\share\").
  std::size_t end = last;
  while (end > 0 && isSeparator(name[end - 1])) --end;
  if (end == 2 && name[1] == ':') return name.substr(0, 3);
  return end == 0 ? name.substr(0, 1) : name.substr(0, end);
}

bool isWithinFolder(const std::string& folder, const std::string& root) {
  const std::optional<std::wstring> inner = resolved(folder);
  const std::optional<std::wstring> outer = resolved(root);
  if (!inner || !outer) return false;
  if (sameName(*inner, *outer)) return true;
  // A drive's root keeps its separator ("C:\").
  const bool outerIsRoot = isSeparator(outer->back());
  const std::size_t n = outer->size();
  return inner->size() > n && sameName(inner->substr(0, n), *outer) &&
         (outerIsRoot || isSeparator((*inner)[n]));
}

}  // namespace huevox::platform
