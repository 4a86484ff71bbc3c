// A pause of the whole program.
#pragma once

namespace huevox::platform {

void pauseMilliseconds(int milliseconds);

}  // namespace huevox::platform
