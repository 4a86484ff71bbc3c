// Windows whole-file replacement behind file_replace.h: a new temporary
// file in the target's folder, FlushFileBuffers, then MoveFileExW, which
// replaces the name in one step or, asked not to, fails when it is taken.
// A file that another program holds open without sharing its deletion (a
// virus scanner, the search indexer, a viewer) refuses the move for as long
// as it is held, which is mostly a moment: the move is tried a few times
// over about a second before the refusal counts.
#include <windows.h>

#include <algorithm>

#include "platform/file_names_win.h"
#include "platform/file_replace.h"
#include "platform/file_status_win.h"

namespace huevox::platform {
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

DWORD moveOver(const std::wstring& from, const std::wstring& to, DWORD flags) {
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    if (!heldByAnother(error) || attempt == kMoveAttempts) return error;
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
