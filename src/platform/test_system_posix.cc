// POSIX side of test_system.h.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/system_posix.h"
#include "platform/test_system.h"

namespace huevox::platform::for_tests {
namespace {

// The ordinary user: "nobody" (with its own group), which Debian and most
// other systems have; none where the system lacks it.
const passwd* ordinaryUser() {
  const passwd* user = ::getpwnam("nobody");
  return user != nullptr && user->pw_uid != 0 && user->pw_uid != ::geteuid() ? user : nullptr;
}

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

TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset) {
  TransferResult result;
  const auto* bytes = static_cast<const unsigned char*>(source);
  while (result.count < count) {
    const ssize_t n = ::pwrite(static_cast<int>(file.value), bytes + result.count,
                               count - result.count, static_cast<off_t>(offset + result.count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result.status = posix::statusFromErrno(n < 0 ? errno : EIO);
      return result;
    }
    result.count += static_cast<std::size_t>(n);
  }
  return result;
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
  const passwd* user = ordinaryUser();
  if (user == nullptr) return false;
  for (const std::string& name : names) {
    if (::chown(name.c_str(), user->pw_uid, user->pw_gid) != 0) return false;
  }
  return true;
}

// Root's supplementary groups go first: the group root would still open
// what its bits let it.
bool redirectStandardInput(const std::string& name) {
  static int saved = -1;
  if (name.empty()) {
    if (saved < 0) return false;
    const bool given = ::dup2(saved, STDIN_FILENO) == STDIN_FILENO;
    ::close(saved);
    saved = -1;
    return given;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (saved < 0) saved = ::dup(STDIN_FILENO);
  const bool taken = saved >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
  ::close(fd);
  return taken;
}

bool becomeOrdinaryUser() {
  const passwd* user = ordinaryUser();
  return user != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(user->pw_gid) == 0 &&
         ::setuid(user->pw_uid) == 0;
}

}  // namespace huevox::platform::for_tests
