// The fault injection's counter (built only with HUEVOX2_FAULT_INJECTION);
// it makes no system call of its own, so every platform shares it.
#include "platform/fault_injection.h"

#include <cstdio>
#include <cstdlib>

namespace huevox::platform {
namespace {

// Read-only after the start, but for the count of calls made.
long g_faultAt = 0;  // 0: no fault is injected
int g_faultCode = 0;
long g_calls = 0;
const char* g_countFile = nullptr;

void writeCallCount() {
  if (g_countFile == nullptr) return;
  if (std::FILE* f = std::fopen(g_countFile, "w")) {
    std::fprintf(f, "%ld\n", g_calls);
    std::fclose(f);
  }
}

// Reads the environment once, before main: without the variables no call
// ever fails.
struct FaultsFromEnvironment {
  FaultsFromEnvironment() {
    if (const char* spec = std::getenv("HUEVOX2_FAULT")) {
      char* end = nullptr;
      g_faultAt = std::strtol(spec, &end, 10);
      g_faultCode = (end && *end == ':') ? std::atoi(end + 1) : 0;
    }
    if ((g_countFile = std::getenv("HUEVOX2_FAULT_COUNT")) != nullptr) std::atexit(writeCallCount);
  }
} g_faultsFromEnvironment;

}  // namespace

bool injectedFault(int* systemCode) {
  ++g_calls;
  if (g_faultAt != 0 && g_calls == g_faultAt) {
    *systemCode = g_faultCode;
    return true;
  }
  return false;
}

}  // namespace huevox::platform
