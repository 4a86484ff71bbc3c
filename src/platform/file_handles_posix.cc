// POSIX file services behind file_handles.h.
#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_handles.h"

namespace huevox::platform {
namespace {

long g_faultAt = 0;  // 0: no fault is injected
int g_faultErrno = 0;
long g_calls = 0;
const char* g_countFile = nullptr;

void writeCallCount() {
  if (g_countFile == nullptr) return;
  if (FILE* f = std::fopen(g_countFile, "w")) {
    std::fprintf(f, "%ld\n", g_calls);
    std::fclose(f);
  }
}

// Counts one call of this layer; true when the test asked it to fail.
bool injectedFault() {
  ++g_calls;
  if (g_faultAt != 0 && g_calls == g_faultAt) {
    errno = g_faultErrno;
    return true;
  }
  return false;
}

char lowered(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowered(a[i]) != lowered(b[i])) return false;
  }
  return true;
}

}  // namespace

void loadFaultInjection() {
  if (const char* spec = std::getenv("HUEVOX2_FAULT")) {
    char* end = nullptr;
    g_faultAt = std::strtol(spec, &end, 10);
    g_faultErrno = (end && *end == ':') ? std::atoi(end + 1) : EIO;
  }
  if ((g_countFile = std::getenv("HUEVOX2_FAULT_COUNT")) != nullptr) std::atexit(writeCallCount);
}

std::string resolveName(std::string_view name) {
  std::string exact(name);
  if (name.empty() || name.find('/') != std::string_view::npos) return exact;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return exact;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    if (equalIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return exact;
  return *std::min_element(matches.begin(), matches.end());
}

OpenResult openExisting(const std::string& name, bool forWriting) {
  if (injectedFault()) return {-1, errno};
  // Opened without waiting, so that a FIFO of the name cannot hang us; only
  // regular files are taken.
  int fd =
      ::open(name.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {-1, errno};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return {-1, error};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, S_ISDIR(st.st_mode) ? EISDIR : ENODEV};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {fd, 0};
}

namespace {

// Moves `count` bytes at `offset` with pread or pwrite, going on after a
// partial transfer or a signal; the count moved (short only at the end of
// the file), or -errno.
template <typename Bytes, typename Transfer>
long transferAll(int fd, Bytes* bytes, std::size_t count, std::int64_t offset, Transfer transfer) {
  if (injectedFault()) return -errno;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = transfer(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace

long readAt(int fd, void* target, std::size_t count, std::int64_t offset) {
  return transferAll(fd, static_cast<unsigned char*>(target), count, offset, ::pread);
}

long writeAt(int fd, const void* source, std::size_t count, std::int64_t offset) {
  return transferAll(fd, static_cast<const unsigned char*>(source), count, offset, ::pwrite);
}

int lockExclusive(int fd) {
  if (injectedFault()) return errno;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int syncFile(int fd) {
  if (injectedFault()) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int closeFile(int fd) {
  if (injectedFault()) {
    int error = errno;
    ::close(fd);  // the descriptor is released either way
    return error;
  }
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int fileSize(int fd, std::int64_t* size) {
  if (injectedFault()) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  *size = st.st_size;
  return 0;
}

int mapShared(int fd, std::size_t size, bool writable, Mapping* mapping) {
  if (injectedFault()) return errno;
  mapping->data = nullptr;
  mapping->size = size;
  if (size == 0) return 0;
  void* p = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return errno;
  mapping->data = static_cast<unsigned char*>(p);
  return 0;
}

int syncMapping(const Mapping& mapping) {
  if (injectedFault()) return errno;
  if (mapping.data == nullptr) return 0;
  return ::msync(mapping.data, mapping.size, MS_SYNC) == 0 ? 0 : errno;
}

void releaseMappedPrefix(const Mapping& mapping, std::size_t end) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t length = end / page * page;
  if (mapping.data != nullptr && length > 0) ::madvise(mapping.data, length, MADV_DONTNEED);
}

void unmap(Mapping& mapping) {
  if (mapping.data != nullptr) ::munmap(mapping.data, mapping.size);
  mapping.data = nullptr;
  mapping.size = 0;
}

namespace {
sigjmp_buf g_busJump;
volatile sig_atomic_t g_guarding = 0;
struct sigaction g_previousBus;

void onBusError(int signal, siginfo_t* info, void* context) {
  if (g_guarding) siglongjmp(g_busJump, 1);
  // Not ours: hand it to whoever handled it before.
  if (g_previousBus.sa_flags & SA_SIGINFO) {
    g_previousBus.sa_sigaction(signal, info, context);
  } else if (g_previousBus.sa_handler != SIG_IGN && g_previousBus.sa_handler != SIG_DFL) {
    g_previousBus.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}
}  // namespace

int guardMappedAccess(void (*body)(void*), void* context) {
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_previousBus);
  int result = 0;
  if (sigsetjmp(g_busJump, 1) == 0) {
    g_guarding = 1;
    body(context);
  } else {
    result = EIO;
  }
  g_guarding = 0;
  ::sigaction(SIGBUS, &g_previousBus, nullptr);
  return result;
}

}  // namespace huevox::platform
