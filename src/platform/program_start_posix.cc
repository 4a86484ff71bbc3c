// The standard streams from the start, before main and before any other
// start-up code: a descriptor 0, 1 or 2 that the caller left closed is
// opened onto /dev/null. Otherwise the first file the program opens (the
// key wait's self-pipe, an archive) would take that number, and text meant
// for standard output would land in it, or a read of input would wait on
// it. A closed input then reads as an input at its end; a closed output
// takes whatever is written. CMake compiles this file into each program
// itself, so the linker never leaves it out.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace huevox::platform {
namespace {

bool isClosed(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

// Runs ahead of the C++ run-time's constructors of this program, so that no
// constructor can open a file first. Should /dev/null itself be missing,
// the descriptor stays closed; nothing else is to be had.
[[gnu::constructor(101)]] void openClosedStandardStreams() {
  const int saved = errno;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!isClosed(descriptor)) continue;
    // The lowest free number is this one, as the lower ones are open now.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
  errno = saved;
}

}  // namespace
}  // namespace huevox::platform
