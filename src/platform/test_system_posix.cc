// POSIX side of test_system.h.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/test_system.h"

namespace huevox::platform::for_tests {
namespace {

// The user and group "nobody" of Debian and most other systems.
constexpr uid_t kNobody = 65534;

}  // namespace

std::string makeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

int exitCodeInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool makeReadOnly(const std::string& name) {
  return ::chmod(name.c_str(), 0444) == 0;
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

bool ignoresPermissions() {
  return ::geteuid() == 0;
}

bool handToOrdinaryUser(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (::chown(name.c_str(), kNobody, kNobody) != 0) return false;
  }
  return true;
}

bool becomeOrdinaryUser() {
  return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace huevox::platform::for_tests
