// Doom picture format, as the engine reads it:
//   header: width, height (16-bit), left and top offsets (signed 16-bit),
//   then `width` 32-bit offsets of the columns, counted from the lump start;
//   a column is a list of posts, each: top row, length, a padding byte,
//   `length` pixel bytes, a padding byte; the byte FFh ends the column.
// A top row not below the one before is taken as relative to it (the tall
// posts that DeePsea writes), so columns taller than 254 rows draw right.
#include "archive/sprites.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "archive/little_endian.h"

namespace huevox {
namespace {

constexpr std::size_t kEntrySize = 16;

// The name of the directory entry at `entry`, its NUL padding removed.
std::string_view entryName(const unsigned char* entry) {
  const char* name = reinterpret_cast<const char*>(entry + 8);
  return {name, static_cast<std::size_t>(std::find(name, name + 8, '\0') - name)};
}

WadLump entryAt(const unsigned char* entry) {
  WadLump lump;
  lump.offset = static_cast<std::int32_t>(littleEndian32(entry));
  lump.size = static_cast<std::int32_t>(littleEndian32(entry + 4));
  lump.name = entryName(entry);
  return lump;
}

// The lumps of `lumps` read at once when they lie close together (as a
// game's sprites do), so that a lump costs no read of its own; empty when
// they are scattered or the read fails.
std::vector<unsigned char> readTogether(const std::vector<WadLump>& lumps,
                                        const ReadBytes& readBytes, std::int64_t& start) {
  std::vector<unsigned char> bytes;
  if (lumps.empty()) return bytes;
  std::int64_t end = 0, total = 0;
  start = lumps.front().offset;
  for (const WadLump& lump : lumps) {
    start = std::min(start, lump.offset);
    end = std::max(end, lump.offset + lump.size);
    total += lump.size;
  }
  constexpr std::int64_t kSlack = 64 * 1024;
  if (end - start > 2 * total + kSlack) return bytes;
  if (!readBytes(start, static_cast<std::size_t>(end - start), bytes)) bytes.clear();
  return bytes;
}

}  // namespace

std::vector<WadLump> readDirectory(std::span<const unsigned char> file) {
  std::vector<WadLump> lumps;
  if (file.size() < 12) return lumps;
  const auto count = static_cast<std::int32_t>(littleEndian32(file.data() + 4));
  const auto start = static_cast<std::int32_t>(littleEndian32(file.data() + 8));
  if (count <= 0 || start < 0) return lumps;
  const std::uint64_t available = (file.size() - std::min<std::uint64_t>(file.size(), start)) / 16;
  const std::uint64_t entries =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(count), available);
  lumps.reserve(entries);
  for (std::uint64_t i = 0; i < entries; ++i) {
    lumps.push_back(entryAt(file.data() + start + i * kEntrySize));
  }
  return lumps;
}

bool isPlayerSpriteName(std::string_view name) {
  return name.compare(0, 4, "PLAY") == 0 && name.size() >= 4 && name != "PLAYPAL";
}

bool readPicture(std::span<const unsigned char> lump, std::int64_t offset, PlayerSprite& sprite) {
  const std::size_t size = lump.size();
  if (size < 8) return false;
  const int width = static_cast<int>(littleEndian16(lump.data()));
  const int height = static_cast<int>(littleEndian16(lump.data() + 2));
  if (width < 1 || height < 1) return false;
  const std::size_t table = 8 + 4 * static_cast<std::size_t>(width);
  if (table > size) return false;

  sprite.width = width;
  sprite.height = height;
  sprite.leftOffset = static_cast<std::int16_t>(littleEndian16(lump.data() + 4));
  sprite.topOffset = static_cast<std::int16_t>(littleEndian16(lump.data() + 6));
  sprite.offset = offset;
  sprite.size = static_cast<std::int64_t>(size);
  sprite.posts.clear();

  // Hostile lumps can point many columns into one long chain of posts; a
  // real picture visits each post once, so a bound on the work costs nothing.
  std::size_t budget = size + static_cast<std::size_t>(width);
  std::vector<bool> columnStarts(size);
  for (int column = 0; column < width; ++column) {
    std::uint32_t at = littleEndian32(lump.data() + 8 + 4 * column);
    if (at < table || at >= size) return false;
    if (columnStarts[at]) continue;  // shares an earlier column's bytes
    columnStarts[at] = true;
    int previousTop = -1;
    for (;;) {
      if (budget-- == 0) return false;
      if (at >= size) return false;
      const unsigned top = lump[at];
      if (top == 0xFF) break;
      if (at + 1 >= size) return false;
      const unsigned length = lump[at + 1];
      if (static_cast<std::size_t>(at) + 4 + length > size) return false;
      int row = static_cast<int>(top);
      if (previousTop >= 0 && row <= previousTop) row += previousTop;
      previousTop = row;
      if (length > 0) {
        sprite.posts.push_back(SpritePost{column, row, offset + at + 3, static_cast<int>(length)});
      }
      at += 4 + length;
    }
  }
  std::sort(sprite.posts.begin(), sprite.posts.end(),
            [](const SpritePost& a, const SpritePost& b) { return a.pixelOffset < b.pixelOffset; });
  return true;
}

std::vector<PlayerSprite> findPlayerSprites(std::int64_t fileSize, const ReadBytes& readBytes) {
  std::vector<PlayerSprite> sprites;
  std::vector<unsigned char> bytes;
  if (fileSize < 12 || !readBytes(0, 12, bytes)) return sprites;
  const auto count = static_cast<std::int32_t>(littleEndian32(bytes.data() + 4));
  const auto start = static_cast<std::int32_t>(littleEndian32(bytes.data() + 8));
  if (count <= 0 || start < 0 || start >= fileSize) return sprites;
  const std::int64_t entries =
      std::min<std::int64_t>(count, (fileSize - start) / static_cast<std::int64_t>(kEntrySize));
  std::vector<unsigned char> directory;
  if (!readBytes(start, static_cast<std::size_t>(entries) * kEntrySize, directory)) {
    return sprites;
  }
  // Only the entries of player sprites are taken out of the directory.
  std::vector<WadLump> lumps;
  for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
    if (!isPlayerSpriteName(entryName(directory.data() + at))) continue;
    WadLump lump = entryAt(directory.data() + at);
    if (lump.offset < 0 || lump.size <= 0 || lump.offset + lump.size > fileSize) continue;
    lumps.push_back(std::move(lump));
  }
  std::int64_t together = 0;
  const std::vector<unsigned char> region = readTogether(lumps, readBytes, together);
  for (const WadLump& lump : lumps) {
    std::span<const unsigned char> data;
    if (!region.empty()) {
      data = std::span(region).subspan(static_cast<std::size_t>(lump.offset - together),
                                       static_cast<std::size_t>(lump.size));
    } else if (readBytes(lump.offset, static_cast<std::size_t>(lump.size), bytes)) {
      data = bytes;
    } else {
      continue;
    }
    PlayerSprite sprite;
    sprite.name = lump.name;
    if (!readPicture(data, lump.offset, sprite)) continue;
    for (const PlayerSprite& earlier : sprites) {
      if (earlier.offset == sprite.offset && earlier.size == sprite.size) sprite.sharesData = true;
    }
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

std::vector<PlayerSprite> findPlayerSprites(std::span<const unsigned char> file) {
  return findPlayerSprites(
      static_cast<std::int64_t>(file.size()),
      [&](std::int64_t offset, std::size_t size, std::vector<unsigned char>& bytes) {
        bytes.assign(file.begin() + offset,
                     file.begin() + offset + static_cast<std::int64_t>(size));
        return true;
      });
}

SpritePixelSet::SpritePixelSet(const std::vector<PlayerSprite>& sprites) {
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  std::int64_t last = -1;
  for (const PlayerSprite& sprite : sprites) {
    for (const SpritePost& post : sprite.posts) {
      first = std::min(first, post.pixelOffset - 1);
      last = std::max(last, post.pixelOffset + post.length);
    }
  }
  if (last < 0) return;
  first_ = first;
  bits_.assign(static_cast<std::size_t>((last - first + 1 + 63) / 64), 0);
  for (const PlayerSprite& sprite : sprites) {
    for (const SpritePost& post : sprite.posts) {
      // The run and its two padding bytes, a word at a time.
      auto from = static_cast<std::uint64_t>(post.pixelOffset - 1 - first_);
      const auto to = static_cast<std::uint64_t>(post.pixelOffset + post.length + 1 - first_);
      while (from < to) {
        const std::uint64_t shift = from & 63;
        const std::uint64_t count = std::min<std::uint64_t>(64 - shift, to - from);
        const std::uint64_t ones =
            count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        bits_[from >> 6] |= ones << shift;
        from += count;
      }
    }
  }
}

}  // namespace huevox
