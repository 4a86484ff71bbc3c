// Test-only fault injection for the file calls of this layer: with
// HUEVOX2_FAULT=N:CODE in the environment, the Nth call (counting opens,
// transfers, locks, syncs, closes, sizes and mappings) fails with the
// system's error code CODE (a device error when CODE is left out or 0).
// HUEVOX2_FAULT_COUNT=FILE writes the number of calls made to FILE at exit.
#pragma once

namespace huevox::platform {

// Reads the environment; without the variables no call ever fails.
void loadFaultInjection();

// For the platform's file calls: counts one call, and answers true, with
// the code to fail with in `systemCode` (0: the platform's device error),
// when the test asked this one to fail.
bool injectedFault(int* systemCode);

}  // namespace huevox::platform
