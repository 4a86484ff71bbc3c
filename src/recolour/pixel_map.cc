// Reading the pixel map.
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"

#include <cstring>

namespace huevox {
namespace {
constexpr std::size_t kBlockRecords = 64 * 1024;
}

PixelMapStream::PixelMapStream(int number) : number_(number) {
  setPosition(number, 1);
  // Not mappable (a pipe or a device): read it in blocks instead.
  mapped_ = mapForReading(number, view_);
  buffer_.resize(mapped_ ? kRecordSize : kBlockRecords * kRecordSize);
}

PixelMapStream::~PixelMapStream() = default;

PixelMapStream::Block PixelMapStream::nextBlock() {
  if (ended_) return {nullptr, 0};
  return mapped_ ? nextMappedBlock() : nextReadBlock();
}

PixelMapStream::Block PixelMapStream::nextMappedBlock() {
  // The blocks handed out before are done with.
  releaseReadPrefix(view_, mappedAt_);
  const std::size_t left = view_.size() - mappedAt_;
  const std::size_t whole = left / kRecordSize;
  if (whole > 0) {
    const std::size_t count = whole < kBlockRecords ? whole : kBlockRecords;
    Block block{view_.data() + mappedAt_, count};
    mappedAt_ += count * kRecordSize;
    return block;
  }
  // What is left makes the last record, the missing bytes zero.
  ended_ = true;
  std::memset(buffer_.data(), 0, kRecordSize);
  struct Copy {
    unsigned char* to;
    const unsigned char* from;
    std::size_t count;
  } copy{buffer_.data(), view_.data() + mappedAt_, left};
  if (left == 0) return {buffer_.data(), 1};
  runGuarded(
      [](void* context) {
        auto& c = *static_cast<Copy*>(context);
        std::memcpy(c.to, c.from, c.count);
      },
      &copy);
  return {buffer_.data(), 1};
}

PixelMapStream::Block PixelMapStream::nextReadBlock() {
  const int want = static_cast<int>(buffer_.size());
  const int got = readNextBlock(number_, buffer_.data(), want);
  if (got == want) return {buffer_.data(), kBlockRecords};
  // The read came up short: the whole records, then one made of what is left.
  ended_ = true;
  const std::size_t whole = static_cast<std::size_t>(got) / kRecordSize;
  const std::size_t rest = static_cast<std::size_t>(got) % kRecordSize;
  std::memset(buffer_.data() + whole * kRecordSize + rest, 0, kRecordSize - rest);
  return {buffer_.data(), whole + 1};
}

}  // namespace huevox
