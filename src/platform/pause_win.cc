// Pauses over Sleep.
#include <windows.h>

#include "platform/pause.h"

namespace huevox::platform {

void pauseMilliseconds(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace huevox::platform
