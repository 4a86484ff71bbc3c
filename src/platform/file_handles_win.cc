// Windows file services behind file_handles.h and file_error.h: handles
// from CreateFileW, positioned ReadFile and WriteFile, LockFileEx,
// FlushFileBuffers.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_handles.h"
#include "platform/file_names_win.h"
#include "platform/file_status_win.h"
#include "platform/name_case.h"

namespace huevox::platform {

namespace windows {

std::wstring wideText(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrowName(std::wstring_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring longForm(std::wstring name) {
  // A folder's name must leave room for a file's (12 characters) below
  // MAX_PATH; a name already in the long form is left as it is.
  constexpr std::size_t kShortLimit = MAX_PATH - 12;
  if (name.size() < kShortLimit || name.rfind(L"\\\\?\\", 0) == 0) return name;
  // The long form takes no "." or "..", no "/" and no relative name: the
  // full name first.
  const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0) return name;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return name;
  full.resize(written);
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device's name
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring wideName(std::string_view name) {
  return longForm(wideText(name));
}

namespace {

// Missing from MinGW's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

// The system's codes for each kind; a code not listed is Other.
constexpr struct {
  DWORD code;
  FileError kind;
} kKinds[] = {
    {ERROR_FILE_NOT_FOUND, FileError::NotFound},
    {ERROR_PATH_NOT_FOUND, FileError::NotFound},
    {ERROR_INVALID_DRIVE, FileError::NotFound},
    {ERROR_BAD_NETPATH, FileError::NotFound},
    {ERROR_DIRECTORY, FileError::NotADirectory},
    {ERROR_FILENAME_EXCED_RANGE, FileError::NameTooLong},
    {ERROR_BUFFER_OVERFLOW, FileError::NameTooLong},
    {ERROR_CANT_RESOLVE_FILENAME, FileError::LinkLoop},
    {ERROR_ACCESS_DENIED, FileError::AccessDenied},
    {ERROR_WRITE_PROTECT, FileError::ReadOnly},
    {ERROR_DISK_FULL, FileError::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FileError::DiskFull},
    {kDiskQuotaExceeded, FileError::DiskFull},
    {ERROR_FILE_TOO_LARGE, FileError::DiskFull},
    {ERROR_CRC, FileError::DeviceError},
    {ERROR_IO_DEVICE, FileError::DeviceError},
    {ERROR_READ_FAULT, FileError::DeviceError},
    {ERROR_WRITE_FAULT, FileError::DeviceError},
    {ERROR_GEN_FAILURE, FileError::DeviceError},
    {ERROR_SECTOR_NOT_FOUND, FileError::DeviceError},
    {ERROR_NOT_READY, FileError::NoDevice},
    {ERROR_DEV_NOT_EXIST, FileError::NoDevice},
    {ERROR_BAD_UNIT, FileError::NoDevice},
    {ERROR_LOCK_VIOLATION, FileError::Locked},
    {ERROR_SHARING_VIOLATION, FileError::Locked},
    {ERROR_FILE_EXISTS, FileError::Exists},
    {ERROR_ALREADY_EXISTS, FileError::Exists},
    {ERROR_INVALID_PARAMETER, FileError::InvalidArgument},
    {ERROR_INVALID_NAME, FileError::InvalidArgument},
};

}  // namespace

FileStatus statusFromCode(unsigned long code) {
  if (code == ERROR_SUCCESS) return {};
  for (const auto& row : kKinds) {
    if (row.code == code) return {row.kind, static_cast<int>(code)};
  }
  return {FileError::Other, static_cast<int>(code)};
}

FileStatus lastStatus() {
  return statusFromCode(::GetLastError());
}

bool injectedFault(FileStatus* status) {
  int code = 0;
  if (!platform::injectedFault(&code)) return false;
  *status = statusFromCode(code != 0 ? static_cast<DWORD>(code) : ERROR_IO_DEVICE);
  return true;
}

}  // namespace windows

namespace {

using windows::injectedFault;
using windows::lastStatus;
using windows::statusFromCode;
using windows::wideName;

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file.value);
}

bool hasDirectoryPart(std::string_view name) {
  return name.find_first_of("/\\:") != std::string_view::npos;
}

}  // namespace

std::string fileErrorText(const FileStatus& status) {
  DWORD code = static_cast<DWORD>(status.systemCode);
  if (code == 0) {
    // A failure that the layers above found themselves: the system's code
    // that stands for its kind.
    for (const auto& row : windows::kKinds) {
      if (row.kind == status.kind) {
        code = row.code;
        break;
      }
    }
    if (status.kind == FileError::NotMappable) code = ERROR_INVALID_FUNCTION;
  }
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Unknown error " + std::to_string(code);
  std::wstring message(text, length);
  ::LocalFree(text);
  // The system's texts end in a full stop and a line end.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return windows::narrowName(message);
}

std::string resolveName(std::string_view name) {
  std::string exact(name);
  if (name.empty() || hasDirectoryPart(name)) return exact;
  if (entryExists(exact)) return exact;
  // A folder that tells the case of letters apart: look for the entry.
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return exact;
  std::vector<std::string> matches;
  do {
    std::string entry = windows::narrowName(found.cFileName);
    if (namesEqualIgnoringCase(entry, name)) matches.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  if (matches.empty()) return exact;
  return *std::min_element(matches.begin(), matches.end());
}

std::string_view folderSeparators() {
  return "\\/";
}

bool entryExists(const std::string& name) {
  return ::GetFileAttributesW(wideName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

OpenResult openExisting(const std::string& name, bool forWriting) {
  OpenResult result;
  if (injectedFault(&result.status)) return result;
  const std::wstring wide = wideName(name);
  // Shared for every access, as a POSIX open is: other programs may read
  // the archive meanwhile, the lock keeps a second pass away.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | (forWriting ? GENERIC_WRITE : 0),
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.status = lastStatus();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      result.status = {FileError::IsADirectory, 0};
    } else if (result.status.kind == FileError::NotFound) {
      // The system tells a missing folder and a file in the folder's place
      // alike; the latter is a part of the path that is no directory.
      const auto end = wide.find_last_of(L"/\\");
      if (end != std::wstring::npos && end > 0) {
        const DWORD folder = ::GetFileAttributesW(wide.substr(0, end).c_str());
        if (folder != INVALID_FILE_ATTRIBUTES && !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
          result.status.kind = FileError::NotADirectory;
        }
      }
    }
    return result;
  }
  // Only files on a disk: not a console, a printer port or a pipe.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    result.status = {FileError::NoDevice, 0};
    return result;
  }
  result.handle.value = reinterpret_cast<std::intptr_t>(file);
  return result;
}

namespace {

// At most this many bytes per ReadFile or WriteFile (their counts are DWORDs).
constexpr std::size_t kLargestTransfer = 1u << 30;

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

}  // namespace

TransferResult readAtOffset(FileHandle file, void* target, std::size_t count, std::int64_t offset) {
  TransferResult result;
  if (injectedFault(&result.status)) return result;
  auto* bytes = static_cast<unsigned char*>(target);
  while (result.count < count) {
    OVERLAPPED position = at(offset + static_cast<std::int64_t>(result.count));
    const auto chunk = static_cast<DWORD>(std::min(count - result.count, kLargestTransfer));
    DWORD moved = 0;
    if (!::ReadFile(handleOf(file), bytes + result.count, chunk, &moved, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      result.status = lastStatus();
      return result;
    }
    if (moved == 0) break;
    result.count += moved;
  }
  return result;
}

TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset) {
  TransferResult result;
  if (injectedFault(&result.status)) return result;
  const auto* bytes = static_cast<const unsigned char*>(source);
  while (result.count < count) {
    OVERLAPPED position = at(offset + static_cast<std::int64_t>(result.count));
    const auto chunk = static_cast<DWORD>(std::min(count - result.count, kLargestTransfer));
    DWORD moved = 0;
    if (!::WriteFile(handleOf(file), bytes + result.count, chunk, &moved, &position)) {
      result.status = lastStatus();
      return result;
    }
    if (moved == 0) {
      result.status = statusFromCode(ERROR_WRITE_FAULT);
      return result;
    }
    result.count += moved;
  }
  return result;
}

namespace {

// Advisory, as the POSIX lock is: one byte far beyond the end of any
// archive, so that it keeps a second writer that asks for it away while
// readers (a game, another handle of this process) read the bytes as
// ever. A lock on the bytes themselves would shut every other handle out.
FileStatus lockBeyondTheEnd(FileHandle file, DWORD flags) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  OVERLAPPED beyond{};
  beyond.OffsetHigh = 0x40000000;  // 2^62
  if (!::LockFileEx(handleOf(file), flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond)) {
    return lastStatus();
  }
  return status;
}

}  // namespace

FileStatus lockExclusive(FileHandle file) {
  return lockBeyondTheEnd(file, LOCKFILE_EXCLUSIVE_LOCK);
}

// Without LOCKFILE_EXCLUSIVE_LOCK, LockFileEx takes a shared lock of the
// same byte, which an exclusive one of another handle excludes.
FileStatus lockShared(FileHandle file) {
  return lockBeyondTheEnd(file, 0);
}

FileStatus syncToDisk(FileHandle file) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  return ::FlushFileBuffers(handleOf(file)) ? status : lastStatus();
}

FileStatus closeHandle(FileHandle file) {
  FileStatus status;
  if (injectedFault(&status)) {
    ::CloseHandle(handleOf(file));  // the handle is released either way
    return status;
  }
  // Closing the handle also lets go of its lock.
  return ::CloseHandle(handleOf(file)) ? status : lastStatus();
}

FileStatus sizeOf(FileHandle file, std::int64_t* size) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(handleOf(file), &length)) return lastStatus();
  *size = length.QuadPart;
  return status;
}

}  // namespace huevox::platform
