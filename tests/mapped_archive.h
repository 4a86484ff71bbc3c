// What the mapping tests of every system (files_test.cc) and of one side
// (files_posix_test.cc) share: a scratch archive of a known pattern, opened
// for writing, and a read of mapped bytes under guardMappedAccess.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace huevox::testing {

inline std::vector<unsigned char> pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

// A multiple of every system's page and of Windows' allocation granularity,
// so that spans can start before, on and after the places where a system's
// mappings must start.
inline constexpr std::size_t kGrain = 64 * 1024;
inline constexpr std::size_t kPage = 4096;

// "archive" in a scratch folder, five grains and a little more of
// pattern(), open for writing.
class MappedArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("archive", original_);
    opened_ = platform::openExisting("archive", true);
    ASSERT_TRUE(opened_.status.ok());
  }
  void TearDown() override { platform::closeHandle(opened_.handle); }

  const std::vector<unsigned char> original_ = pattern(5 * kGrain + 123);
  ScopedTempDir dir_;
  platform::OpenResult opened_;
};

// Reads every `step`th of the `size` bytes at `data` under
// guardMappedAccess, adding them to `sum`; what the guard says of it.
inline platform::FileStatus guardedSum(const unsigned char* data, std::size_t size,
                                       std::size_t step, unsigned& sum) {
  struct Touch {
    const unsigned char* data;
    std::size_t size, step;
    unsigned sum;
  } touch{data, size, step, 0};
  const platform::FileStatus status = platform::guardMappedAccess(
      [](void* context) {
        auto& t = *static_cast<Touch*>(context);
        for (std::size_t i = 0; i < t.size; i += t.step) t.sum += t.data[i];
      },
      &touch);
  sum += touch.sum;
  return status;
}

}  // namespace huevox::testing
