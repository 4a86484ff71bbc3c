// Windows side of test_system.h. There is no copy of a running process on
// Windows (no fork), so the tests that need one skip there; a read-only
// attribute stops every user, so none is needed to open a file as.
#include <windows.h>

#include <random>
#include <stdexcept>

#include "platform/test_system.h"
#include "platform/windows_status.h"

namespace huevox::platform::for_tests {

std::string makeTemporaryFolder(const std::string& prefix) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = std::wstring(temp, length) + windows::wideName(prefix) +
                                   std::to_wstring(names() % 1000000007);
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) return windows::narrowName(candidate);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary folder");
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

bool ignoresPermissions() {
  return false;
}

bool handToOrdinaryUser(const std::vector<std::string>&) {
  return false;
}

bool becomeOrdinaryUser() {
  return false;
}

}  // namespace huevox::platform::for_tests
