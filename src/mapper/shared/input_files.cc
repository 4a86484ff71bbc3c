#include "mapper/shared/input_files.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "archive/little_endian.h"
#include "archive/sprites.h"
#include "mapper/games/map_files.h"
#include "mapper/shared/messages.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Reads the whole file `name` by `read`; false, having said why, when it
// cannot.
bool readOrSay(bool (*read)(const std::string&, std::vector<unsigned char>&, std::string&),
               const std::string& name, std::vector<unsigned char>& bytes) {
  std::string error;
  if (read(name, bytes, error)) return true;
  complain(cannotRead(name, error));
  return false;
}

// The lumps that a command reads: the palette, as far as the file holds it,
// and the player sprites that lie inside the file (findPlayerSprites takes
// no other).
bool isLumpRead(const WadLump& lump, std::int64_t fileSize) {
  if (lump.offset < 0 || lump.offset >= fileSize || lump.size <= 0) return false;
  return lump.name == "PLAYPAL" ||
         (isPlayerSpriteName(lump.name) && lump.offset + lump.size <= fileSize);
}

// Reads into `image` the header, the directory and the lumps read, those
// that lie close together (as a game's sprites do) in one read.
void readLumps(const ReadFilePart& read, const FileImage& image) {
  constexpr std::int64_t kEntrySize = 16;
  const auto size = static_cast<std::int64_t>(image.size);
  if (!read(0, 12) || size < 12) return;
  const unsigned char* head = image.data.get();
  const auto count = static_cast<std::int32_t>(littleEndian32(head + 4));
  const auto start = static_cast<std::int32_t>(littleEndian32(head + 8));
  if (count <= 0 || start < 0 || start >= size) return;
  const std::int64_t entries = std::min<std::int64_t>(count, (size - start) / kEntrySize);
  if (!read(start, static_cast<std::size_t>(entries * kEntrySize))) return;

  std::vector<WadLump> lumps;
  for (WadLump& lump : readDirectory(image.bytes())) {
    if (isLumpRead(lump, size)) lumps.push_back(std::move(lump));
  }
  std::sort(lumps.begin(), lumps.end(),
            [](const WadLump& a, const WadLump& b) { return a.offset < b.offset; });
  constexpr std::int64_t kGap = 64 * 1024;
  for (std::size_t i = 0; i < lumps.size();) {
    const std::int64_t from = lumps[i].offset;
    std::int64_t to = std::min(size, from + lumps[i].size);
    for (++i; i < lumps.size() && lumps[i].offset <= to + kGap; ++i) {
      to = std::max(to, std::min(size, lumps[i].offset + lumps[i].size));
    }
    if (!read(from, static_cast<std::size_t>(to - from))) return;
  }
}

}  // namespace

bool readInput(const std::string& name, std::vector<unsigned char>& bytes) {
  return readOrSay(readWholeFile, name, bytes);
}

bool readArchiveInput(const std::string& name, std::vector<unsigned char>& bytes) {
  return readOrSay(readWholeArchive, name, bytes);
}

bool readArchiveLumps(const std::string& name, bool asReader, FileImage& image,
                      std::string& error) {
  return readFileParts(
      name, asReader, image, [&](const ReadFilePart& read) { readLumps(read, image); }, error);
}

bool readArchiveLumps(const std::string& name, bool asReader, FileImage& image) {
  std::string error;
  if (readArchiveLumps(name, asReader, image, error)) return true;
  complain(cannotRead(name, error));
  return false;
}

}  // namespace huevox::mapper
