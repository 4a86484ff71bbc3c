// Shared pieces of the fuzz targets: a console that writes nowhere, a way to
// see how a piece of the program ended, and a check that reports a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "fake_console.h"
#include "run_end_of.h"
#include "services/console.h"
#include "services/run_end.h"

namespace huevox::fuzzing {

// A redirected console whose output goes nowhere: a fatal report costs no
// more than its formatting.
inline void startQuietConsole() {
  testing::ConsoleSetup setup;
  setup.inputRedirected = true;
  setup.outputRedirected = true;
  testing::startFakeConsole(setup);
}

// The quiet console, started once for the whole fuzzing run.
inline void startQuietConsoleOnce() {
  static const bool started = [] {
    startQuietConsole();
    return true;
  }();
  (void)started;
}

// How a piece of the program ended: the unit tests' own way.
using huevox::testing::endOf;

// A finding: prints what went wrong and aborts, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition, ...)                                                       \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, "" __VA_ARGS__);                                              \
      std::fprintf(stderr, "\n");                                                        \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

}  // namespace huevox::fuzzing
