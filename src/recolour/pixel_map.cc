// Reading the pixel map.
#include "recolour/pixel_map.h"

#include "services/files.h"

namespace huevox {

PixelMapRecord readPixelMapRecord(int number) {
  unsigned char bytes[kRecordSize];
  readNext(number, bytes, 4);
  readNext(number, bytes + 4, 1);
  return decodeRecord(bytes);
}

namespace {
constexpr std::size_t kBlockRecords = 64 * 1024;
}

PixelMapStream::PixelMapStream(int number)
    : number_(number), buffer_(kBlockRecords * kRecordSize) {}

PixelMapStream::Block PixelMapStream::nextBlock() {
  if (ended_) return {nullptr, 0};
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
