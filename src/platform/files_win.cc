// Windows file services behind files.h: open files and what went wrong: handles
// from CreateFileW, positioned ReadFile and WriteFile, LockFileEx,
// FlushFileBuffers.
//
// Windows side of which file a name leads to (files.h): a file's identity is its volume's serial
// number and its file index (GetFileInformationByHandle); names resolve with
// GetFinalPathNameByHandleW.
//
// Windows mappings behind files.h: CreateFileMappingW and
// MapViewOfFile, FlushViewOfFile (the caller's FlushFileBuffers of the file
// then makes the pages durable with the file's metadata).
//
// Windows whole-file replacement behind files.h: a new temporary
// file in the target's folder, FlushFileBuffers, then MoveFileExW, which
// replaces the name in one step or, asked not to, fails when it is taken.
// A file that another program holds open without sharing its deletion (a
// virus scanner, the search indexer, a viewer) refuses the move for as long
// as it is held, which is mostly a moment: the move is tried a few times
// over about a second before the refusal counts.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/system_win.h"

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

std::string resolveFileName(std::string_view name) {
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
    if (equalsIgnoringCase(entry, name)) matches.push_back(std::move(entry));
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

bool sameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = identityOf(a);
  const std::optional<FileIdentity> second = identityOf(b);
  return first && second && *first == *second;
}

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

namespace {

// Views start on a multiple of the allocation granularity.
std::size_t granularity() {
  static const std::size_t size = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwAllocationGranularity);
  }();
  return size;
}

std::size_t pageSize() {
  static const std::size_t size = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  return size;
}

// A mapping refused because the file is not of a kind that maps.
FileStatus mappingStatus(FileStatus status) {
  if (status.systemCode == ERROR_INVALID_FUNCTION || status.systemCode == ERROR_BAD_EXE_FORMAT) {
    status.kind = FileError::NotMappable;
  }
  return status;
}

}  // namespace

FileStatus mapShared(FileHandle file, std::int64_t offset, std::size_t size, bool writable,
                     Mapping* mapping) {
  *mapping = Mapping{};
  FileStatus status;
  if (windows::injectedFault(&status)) return mappingStatus(status);
  if (size == 0) return status;
  if (offset < 0) return windows::statusFromCode(ERROR_INVALID_PARAMETER);
  HANDLE handle = reinterpret_cast<HANDLE>(file.value);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return {FileError::NotMappable, 0};
  // The mapping object may go as soon as the view holds it.
  HANDLE section = ::CreateFileMappingW(handle, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY,
                                        0, 0, nullptr);
  if (section == nullptr) return mappingStatus(windows::lastStatus());
  const auto lead = static_cast<std::size_t>(offset) % granularity();
  const auto start = static_cast<std::uint64_t>(offset) - lead;
  const std::size_t length = lead + size;
  void* base = ::MapViewOfFile(section, writable ? FILE_MAP_WRITE : FILE_MAP_READ,
                               static_cast<DWORD>(start >> 32),
                               static_cast<DWORD>(start & 0xFFFFFFFFu), length);
  const FileStatus mapped = base == nullptr ? windows::lastStatus() : FileStatus{};
  ::CloseHandle(section);
  if (!mapped.ok()) return mappingStatus(mapped);
  mapping->base = base;
  mapping->length = length;
  mapping->data = static_cast<unsigned char*>(base) + lead;
  mapping->size = size;
  return status;
}

FileStatus syncMapping(const Mapping& mapping) {
  FileStatus status;
  if (windows::injectedFault(&status)) return status;
  if (mapping.base == nullptr) return status;
  // Starts writing the view's dirty pages to the file; FlushFileBuffers of
  // the file waits for them.
  return ::FlushViewOfFile(mapping.base, mapping.length) ? status : windows::lastStatus();
}

void releaseMappedPrefix(const Mapping& mapping, std::size_t end) {
  if (mapping.base == nullptr) return;
  const auto lead =
      static_cast<std::size_t>(mapping.data - static_cast<unsigned char*>(mapping.base));
  const std::size_t length = (lead + end) / pageSize() * pageSize();
  // Unlocking pages that were never locked takes them out of the process's
  // working set; the call reports that they were not locked.
  if (length > 0) ::VirtualUnlock(mapping.base, length);
}

void unmap(Mapping& mapping) {
  if (mapping.base != nullptr) ::UnmapViewOfFile(mapping.base);
  mapping = Mapping{};
}

// The system refuses to cut a file short while a view of it exists
// (ERROR_USER_MAPPED_FILE), so mapped bytes cannot vanish under the body.
FileStatus guardMappedAccess(void (*body)(void*), void* context) {
  body(context);
  return {};
}

namespace {

std::wstring folderPrefix(const std::wstring& name) {
  const auto end = name.find_last_of(L"/\\:");
  return end == std::wstring::npos ? std::wstring() : name.substr(0, end + 1);
}

std::wstring baseOf(const std::wstring& name) {
  const auto end = name.find_last_of(L"/\\:");
  return end == std::wstring::npos ? name : name.substr(end + 1);
}

DWORD writeEverything(HANDLE file, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD moved = 0;
    if (!::WriteFile(file, bytes + done, chunk, &moved, nullptr)) return ::GetLastError();
    if (moved == 0) return ERROR_WRITE_FAULT;
    done += moved;
  }
  return ERROR_SUCCESS;
}

// Makes a new file of a name of its own beside `name`.
HANDLE createTemporary(const std::wstring& name, std::wstring* temporary, DWORD* error) {
  const std::wstring stem = folderPrefix(name) + L"." + baseOf(name) + L".";
  const unsigned long long seed =
      (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary =
        windows::longForm(stem + std::to_wstring((seed + attempt) % 1000000007ull) + L".tmp");
    HANDLE file = ::CreateFileW(temporary->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    *error = ::GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The refusals of a name that another program holds for a moment.
bool heldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

constexpr int kMoveAttempts = 11;
constexpr DWORD kMovePauseMilliseconds = 100;

// Why a move over `to` was denied: a sharing violation where a program
// holds `to` open without letting it be deleted (a viewer, a scanner), as
// an open for deleting it tells; else the refusal as it was.
DWORD whyDenied(const std::wstring& to, DWORD error) {
  if (error != ERROR_ACCESS_DENIED) return error;
  const HANDLE probe =
      ::CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return error;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

DWORD moveOver(const std::wstring& from, const std::wstring& to, DWORD flags) {
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    if (!heldByAnother(error) || attempt == kMoveAttempts) return whyDenied(to, error);
    ::Sleep(kMovePauseMilliseconds);
  }
}

DWORD replace(const std::wstring& name, const unsigned char* bytes, std::size_t size,
              bool replaceExisting) {
  if (!replaceExisting && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return ERROR_FILE_EXISTS;
  }
  std::wstring temporary;
  DWORD error = ERROR_SUCCESS;
  HANDLE file = createTemporary(name, &temporary, &error);
  if (file == INVALID_HANDLE_VALUE) return error;
  error = writeEverything(file, bytes, size);
  if (error == ERROR_SUCCESS && !::FlushFileBuffers(file)) error = ::GetLastError();
  if (!::CloseHandle(file) && error == ERROR_SUCCESS) error = ::GetLastError();
  if (error == ERROR_SUCCESS) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails if the name was
    // taken meanwhile; MOVEFILE_WRITE_THROUGH returns once the move is on
    // the disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
    error = moveOver(temporary, name, flags);
  }
  if (error != ERROR_SUCCESS) ::DeleteFileW(temporary.c_str());
  return error;
}

}  // namespace

FileStatus replaceFile(const std::string& name, const unsigned char* bytes, std::size_t size,
                       bool replaceExisting) {
  return windows::statusFromCode(replace(windows::wideName(name), bytes, size, replaceExisting));
}

}  // namespace huevox::platform
