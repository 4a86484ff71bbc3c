// The console's own access to its state, for its files (console, screen,
// key input) only; nothing outside them includes this.
#pragma once

#include "services/console_device.h"
#include "services/console_state.h"

namespace huevox::console_internal {

ConsoleState& state();
// The device that the console of the run was started on.
ConsoleDevice& device();

}  // namespace huevox::console_internal
