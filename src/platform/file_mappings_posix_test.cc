// The POSIX mappings' own cases (file_mappings_test.cc has the contract of
// every system): a pipe cannot be mapped, and a file that shrinks under a
// mapping is a device error, not a crash.
#include "platform/file_mappings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

// A file of a few pages, open for writing.
class PosixFileMappings : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("archive", original_);
    opened_ = openExisting("archive", true);
    ASSERT_TRUE(opened_.status.ok());
  }
  void TearDown() override { closeHandle(opened_.handle); }

  const Bytes original_ = Bytes(5 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + 123, 0x5A);
  ScopedTempDir dir_;
  OpenResult opened_;
};

TEST_F(PosixFileMappings, APipeIsNotMappable) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Mapping mapping;
  EXPECT_EQ(mapShared(FileHandle{ends[0]}, 0, 100, false, &mapping).kind, FileError::NotMappable);
  ::close(ends[0]);
  ::close(ends[1]);
}

struct Touch {
  const unsigned char* data;
  std::size_t size;
  unsigned sum = 0;
};

TEST_F(PosixFileMappings, FileThatShrankUnderTheMappingIsADeviceError) {
  Mapping mapping;
  ASSERT_TRUE(mapShared(opened_.handle, 0, original_.size(), false, &mapping).ok());
  std::filesystem::resize_file("archive", 10);
  Touch touch{mapping.data, mapping.size};
  const FileStatus touched = guardMappedAccess(
      [](void* context) {
        auto& t = *static_cast<Touch*>(context);
        for (std::size_t i = 0; i < t.size; i += 512) t.sum += t.data[i];
      },
      &touch);
  EXPECT_EQ(touched.kind, FileError::DeviceError);
  Touch within{mapping.data, 10};
  EXPECT_TRUE(guardMappedAccess(
                  [](void* context) {
                    auto& t = *static_cast<Touch*>(context);
                    for (std::size_t i = 0; i < t.size; ++i) t.sum += t.data[i];
                  },
                  &within)
                  .ok());
  unmap(mapping);
}

}  // namespace
}  // namespace huevox::platform
