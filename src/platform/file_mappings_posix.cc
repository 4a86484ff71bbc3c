// POSIX mappings behind file_mappings.h.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_mappings.h"
#include "platform/file_status_posix.h"

namespace huevox::platform {
namespace {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// A mapping refused because the file is not of a kind that maps.
FileStatus mappingStatus(FileStatus status) {
  if (status.systemCode == ENODEV) status.kind = FileError::NotMappable;
  return status;
}

}  // namespace

FileStatus mapShared(FileHandle file, std::int64_t offset, std::size_t size, bool writable,
                     Mapping* mapping) {
  *mapping = Mapping{};
  FileStatus status;
  if (posix::injectedFault(&status)) return mappingStatus(status);
  if (size == 0) return status;
  if (offset < 0) return posix::statusFromErrno(EINVAL);
  // The system maps from a page boundary: map from the one at or before
  // `offset` and hand out the bytes from `offset` on.
  const auto lead = static_cast<std::size_t>(offset) % pageSize();
  const std::size_t length = lead + size;
  void* base = ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                      static_cast<int>(file.value), static_cast<off_t>(offset) - lead);
  if (base == MAP_FAILED) return mappingStatus(posix::statusFromErrno(errno));
  mapping->base = base;
  mapping->length = length;
  mapping->data = static_cast<unsigned char*>(base) + lead;
  mapping->size = size;
  return status;
}

FileStatus syncMapping(const Mapping& mapping) {
  FileStatus status;
  if (posix::injectedFault(&status)) return status;
  if (mapping.base == nullptr) return status;
  // The stores are in the file's pages already, which the kernel keeps as
  // dirty and the file's fsync writes out: an MS_SYNC here would write and
  // flush them once more, a device flush of its own (Linux's msync(2): MS_ASYNC
  // is a no-op there, the kernel tracking the dirty pages itself).
  return ::msync(mapping.base, mapping.length, MS_ASYNC) == 0 ? status
                                                              : posix::statusFromErrno(errno);
}

void releaseMappedPrefix(const Mapping& mapping, std::size_t end) {
  if (mapping.base == nullptr) return;
  const std::size_t lead =
      static_cast<std::size_t>(mapping.data - static_cast<unsigned char*>(mapping.base));
  const std::size_t length = (lead + end) / pageSize() * pageSize();
  if (length > 0) ::madvise(mapping.base, length, MADV_DONTNEED);
}

void unmap(Mapping& mapping) {
  if (mapping.base != nullptr) ::munmap(mapping.base, mapping.length);
  mapping = Mapping{};
}

namespace {

// Read by the SIGBUS handler, hence plain statics.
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

FileStatus guardMappedAccess(void (*body)(void*), void* context) {
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_previousBus);
  int error = 0;
  if (sigsetjmp(g_busJump, 1) == 0) {
    g_guarding = 1;
    body(context);
  } else {
    error = EIO;
  }
  g_guarding = 0;
  ::sigaction(SIGBUS, &g_previousBus, nullptr);
  return posix::statusFromErrno(error);
}

}  // namespace huevox::platform
