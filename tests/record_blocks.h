// A pixel map's records handed out in blocks, as the pass's stream hands
// them to its check: for the unit tests and the fuzz targets alike.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "recolour/pixel_map.h"

namespace huevox::testing {

// The records of `bytes` (whole records only) in two blocks, the first of
// `split` records, then the empty block that ends them. With `split` 0 the
// first block holds them all (an empty first block would end the records).
// `bytes` must outlive the function.
inline std::function<PixelMapStream::Block()> twoBlocks(const std::vector<unsigned char>& bytes,
                                                        std::size_t split) {
  const std::size_t count = bytes.size() / kRecordSize;
  if (split == 0 || split > count) split = count;
  return [&bytes, count, split, handed = 0]() mutable -> PixelMapStream::Block {
    ++handed;
    if (handed == 1) return {bytes.data(), split};
    if (handed == 2) return {bytes.data() + split * kRecordSize, count - split};
    return {nullptr, 0};
  };
}

}  // namespace huevox::testing
