// Windows side of test_system.h. There is no copy of a running process on
// Windows (no fork), so the tests that need one skip there; a read-only
// attribute stops every user, so none is needed to open a file as.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/processes.h"
#include "platform/system_win.h"
#include "platform/test_system.h"

namespace huevox::platform::for_tests {

std::string makeTemporaryFolder(const std::string& prefix) {
  std::string error;
  const std::optional<std::string> folder = makeScratchDirectory(prefix, error);
  if (!folder) throw std::runtime_error("cannot make a temporary folder: " + error);
  return *folder;
}

int exitCodeInChild(const std::function<int()>&) {
  return -1;
}

bool makeReadOnly(const std::string& name) {
  const std::wstring wide = windows::wideName(name);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         ::SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY) != 0;
}

TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset) {
  TransferResult result;
  const auto* bytes = static_cast<const unsigned char*>(source);
  while (result.count < count) {
    const auto at = static_cast<std::uint64_t>(offset) + result.count;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - result.count, 1u << 30));
    DWORD moved = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(file.value), bytes + result.count, chunk, &moved,
                     &position)) {
      result.status = windows::lastStatus();
      return result;
    }
    if (moved == 0) {
      result.status = windows::statusFromCode(ERROR_WRITE_FAULT);
      return result;
    }
    result.count += moved;
  }
  return result;
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
  // The C library's copy (getenv's) and the system's (a started program's)
  // both; an empty value removes the variable, as Windows holds no empty one.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

bool ignoresPermissions() {
  return false;
}

bool handToOrdinaryUser(const std::vector<std::string>&) {
  return false;
}

bool redirectStandardInput(const std::string& name) {
  static HANDLE saved = nullptr;
  if (name.empty()) {
    if (saved == nullptr) return false;
    ::CloseHandle(::GetStdHandle(STD_INPUT_HANDLE));
    const bool given = ::SetStdHandle(STD_INPUT_HANDLE, saved) != 0;
    saved = nullptr;
    return given;
  }
  const HANDLE file = ::CreateFileW(windows::wideName(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (saved == nullptr) saved = ::GetStdHandle(STD_INPUT_HANDLE);
  return ::SetStdHandle(STD_INPUT_HANDLE, file) != 0;
}

bool becomeOrdinaryUser() {
  return false;
}

}  // namespace huevox::platform::for_tests
