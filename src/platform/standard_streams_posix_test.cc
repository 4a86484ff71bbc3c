// The end of the standard output: a write that fails there is reported with
// its kind; one that succeeds, or nothing held, is no failure. Each case runs
// in a child, whose standard output it may take over.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/standard_streams.h"
#include "platform/test_system.h"

namespace huevox::platform {
namespace {

// The kind of error flushStandardOutput gives after `text` went to a
// standard output on `device` (as a number, or -1 when the child failed).
int flushedTo(const char* device, const std::string& text) {
  return for_tests::exitCodeInChild([&] {
    if (std::freopen(device, "w", stdout) == nullptr) return 255;
    std::fputs(text.c_str(), stdout);
    return static_cast<int>(flushStandardOutput().kind);
  });
}

TEST(StandardOutput, AFailedWriteAtTheFlushHasItsKind) {
  EXPECT_EQ(flushedTo("/dev/full", "lines\n"), static_cast<int>(FileError::DiskFull));
  EXPECT_EQ(flushedTo("/dev/null", "lines\n"), static_cast<int>(FileError::None));
  EXPECT_EQ(flushedTo("/dev/full", ""), static_cast<int>(FileError::None)) << "nothing held";
  EXPECT_EQ(fileErrorText({FileError::DiskFull, 0}), "No space left on device");
}

}  // namespace
}  // namespace huevox::platform
