// Mappings at any offset: the bytes handed out are the file's from the
// offset asked for, stores land there and nowhere else, and a file that
// shrinks under a mapping is a device error, not a crash.
#include "platform/file_mappings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

class FileMappings : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("archive", original_);
    opened_ = openExisting("archive", true);
    ASSERT_TRUE(opened_.status.ok());
  }
  void TearDown() override { closeHandle(opened_.handle); }

  const std::size_t page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const Bytes original_ = pattern(5 * page_ + 123);
  ScopedTempDir dir_;
  OpenResult opened_;
};

TEST_F(FileMappings, StoresAtAnyOffsetLandOnTheirOwnBytes) {
  struct Span {
    std::size_t offset, size;
  };
  const Span spans[] = {{0, 10},
                        {1, 100},
                        {page_ - 1, 2},
                        {page_, page_},
                        {page_ + 17, 3 * page_},
                        {4 * page_ + 5, page_ + 118}};
  Bytes expected = original_;
  for (const Span& span : spans) {
    SCOPED_TRACE(span.offset);
    Mapping mapping;
    ASSERT_TRUE(
        mapShared(opened_.handle, static_cast<std::int64_t>(span.offset), span.size, true, &mapping)
            .ok());
    ASSERT_EQ(mapping.size, span.size);
    EXPECT_EQ(Bytes(mapping.data, mapping.data + span.size),
              Bytes(expected.begin() + static_cast<std::ptrdiff_t>(span.offset),
                    expected.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size)));
    for (std::size_t i = 0; i < span.size; ++i) {
      mapping.data[i] = static_cast<unsigned char>(~mapping.data[i]);
      expected[span.offset + i] = static_cast<unsigned char>(~expected[span.offset + i]);
    }
    EXPECT_TRUE(syncMapping(mapping).ok());
    unmap(mapping);
    EXPECT_EQ(mapping.data, nullptr);
    EXPECT_EQ(readFile("archive"), expected);
  }
}

TEST_F(FileMappings, AnEmptySpanMapsNothingAndSyncs) {
  Mapping mapping;
  EXPECT_TRUE(mapShared(opened_.handle, 99, 0, true, &mapping).ok());
  EXPECT_EQ(mapping.data, nullptr);
  EXPECT_TRUE(syncMapping(mapping).ok());
  unmap(mapping);
}

TEST_F(FileMappings, ReleasedPrefixReadsTheFileAgain) {
  Mapping mapping;
  ASSERT_TRUE(mapShared(opened_.handle, 100, original_.size() - 100, false, &mapping).ok());
  releaseMappedPrefix(mapping, 3 * page_);
  EXPECT_EQ(Bytes(mapping.data, mapping.data + mapping.size),
            Bytes(original_.begin() + 100, original_.end()));
  unmap(mapping);
}

TEST_F(FileMappings, APipeIsNotMappable) {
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

TEST_F(FileMappings, FileThatShrankUnderTheMappingIsADeviceError) {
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
