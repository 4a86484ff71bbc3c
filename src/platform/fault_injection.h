// The file calls' fault injection, for the fault tests; it exists only in a
// build with HUEVOX2_FAULT_INJECTION (never a release's). There, with
// HUEVOX2_FAULT=N:CODE in the environment at the program's start, the Nth
// call (counting opens, transfers, locks, syncs, closes, sizes and
// mappings) fails with the system's error code CODE (a device error when
// CODE is left out or 0), and HUEVOX2_FAULT_COUNT=FILE writes the number of
// calls made to FILE at exit. In any other build no call ever fails here
// and no variable is read.
#pragma once

namespace huevox::platform {

// For the platform's file calls: counts one call, and answers true, with
// the code to fail with in `systemCode` (0: the platform's device error),
// when the test asked this one to fail.
#ifdef HUEVOX2_FAULT_INJECTION
bool injectedFault(int* systemCode);
#else
inline bool injectedFault(int*) {
  return false;
}
#endif

}  // namespace huevox::platform
