// The pixel map "play.dat": 5-byte records (a 1-based position in the
// reference archive, little-endian, then the pixel's base index plus 1), no
// header. A read that comes up short ends the map with one last record made
// of the bytes that were there, the missing ones zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/little_endian.h"
#include "services/numbered_files.h"

namespace huevox {

inline constexpr const char* kPixelMapName = "play.dat";
inline constexpr int kPixelMapNumber = 2;
inline constexpr int kRecordSize = 5;

struct PixelMapRecord {
  std::int32_t position = 0;
  std::uint8_t storedColor = 0;
};

inline PixelMapRecord decodeRecord(const unsigned char* bytes) {
  PixelMapRecord record;
  record.position = static_cast<std::int32_t>(littleEndian32(bytes));
  record.storedColor = bytes[4];
  return record;
}

// The records of the open map under `number`, from its start, in blocks:
// every whole record, then one from the read that finds the end. A regular
// file is mapped rather than read, so the records are never copied; a block
// of a mapping may only be touched under runGuarded, since the file can
// shrink under us.
class PixelMapStream {
 public:
  explicit PixelMapStream(int number);
  ~PixelMapStream();
  PixelMapStream(const PixelMapStream&) = delete;
  PixelMapStream& operator=(const PixelMapStream&) = delete;

  // The next block of records; empty once the record from the end was given.
  // Valid until the next call.
  struct Block {
    const unsigned char* bytes;  // `count` records of kRecordSize bytes
    std::size_t count;
  };
  Block nextBlock();

 private:
  Block nextReadBlock();
  Block nextMappedBlock();

  int number_;
  bool ended_ = false;
  std::vector<unsigned char> buffer_;  // read blocks, or the last record
  FileView view_;
  bool mapped_ = false;
  std::size_t mappedAt_ = 0;  // bytes of the mapping handed out
};

}  // namespace huevox
