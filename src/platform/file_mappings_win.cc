// Windows mappings behind file_mappings.h: CreateFileMappingW and
// MapViewOfFile, FlushViewOfFile (the caller's FlushFileBuffers of the file
// then makes the pages durable with the file's metadata).
#include <windows.h>

#include "platform/file_mappings.h"
#include "platform/file_status_win.h"

namespace huevox::platform {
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

}  // namespace huevox::platform
