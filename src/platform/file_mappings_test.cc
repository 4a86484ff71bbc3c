// The contract of mappings on every system: the bytes handed out are the
// file's from any offset asked for, stores land there and nowhere else, an
// empty span maps nothing, and a released prefix reads the file again.
// What only POSIX can show (a pipe, a file cut under a mapping) is in
// file_mappings_posix_test.cc.
#include "platform/file_mappings.h"

#include <gtest/gtest.h>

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

// A multiple of every system's page and of Windows' allocation granularity,
// so that the spans below start before, on and after the places where a
// system's mappings must start.
constexpr std::size_t kGrain = 64 * 1024;
constexpr std::size_t kPage = 4096;

class FileMappings : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("archive", original_);
    opened_ = openExisting("archive", true);
    ASSERT_TRUE(opened_.status.ok());
  }
  void TearDown() override { closeHandle(opened_.handle); }

  const Bytes original_ = pattern(5 * kGrain + 123);
  ScopedTempDir dir_;
  OpenResult opened_;
};

TEST_F(FileMappings, StoresAtAnyOffsetLandOnTheirOwnBytes) {
  struct Span {
    std::size_t offset, size;
  };
  const Span spans[] = {{0, 10},
                        {1, 100},
                        {kPage - 1, 2},
                        {kPage, kPage},
                        {kGrain - 1, 2},
                        {kGrain + 17, 3 * kGrain},
                        {4 * kGrain + 5, kGrain + 118}};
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
  releaseMappedPrefix(mapping, 3 * kGrain);
  EXPECT_EQ(Bytes(mapping.data, mapping.data + mapping.size),
            Bytes(original_.begin() + 100, original_.end()));
  unmap(mapping);
}

struct Touch {
  const unsigned char* data;
  std::size_t size;
  unsigned sum = 0;
};

TEST_F(FileMappings, AGuardedReadOfAWholeReadOnlyMappingSeesTheFile) {
  const OpenResult reading = openExisting("archive", false);
  ASSERT_TRUE(reading.status.ok());
  Mapping mapping;
  ASSERT_TRUE(mapShared(reading.handle, 0, original_.size(), false, &mapping).ok());
  ASSERT_EQ(mapping.size, original_.size());
  Touch touch{mapping.data, mapping.size};
  EXPECT_TRUE(guardMappedAccess(
                  [](void* context) {
                    auto& t = *static_cast<Touch*>(context);
                    for (std::size_t i = 0; i < t.size; ++i) t.sum += t.data[i];
                  },
                  &touch)
                  .ok());
  unsigned sum = 0;
  for (const unsigned char byte : original_) sum += byte;
  EXPECT_EQ(touch.sum, sum);
  unmap(mapping);
  closeHandle(reading.handle);
}

}  // namespace
}  // namespace huevox::platform
