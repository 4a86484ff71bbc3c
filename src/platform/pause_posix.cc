// Pauses over POSIX nanosleep.
#include <time.h>

#include <cerrno>

#include "platform/pause.h"

namespace huevox::platform {

void pauseMilliseconds(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace huevox::platform
