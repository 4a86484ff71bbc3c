/*
 * Builds the archive in one growing buffer: a 12-byte header, the sprites' data, then a directory
 * of 16-byte entries, which are collected along the way because the header needs their count and
 * the directory's start.
 */
#include "mapper/engine/sprite_pwad.h"

#include <cstdint>
#include <string>

namespace huevox::mapper {
namespace {

// Lowest byte first on any machine; the four bytes must already exist in `out`.
void putInt32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
  for (int b = 0; b < 4; ++b)
    out[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (8 * b));
}

struct Entry {
  std::uint32_t offset;
  std::uint32_t size;
  std::string name;
};

}  // namespace

std::vector<unsigned char> makeSpritePwad(std::span<const unsigned char> file,
                                          const std::vector<PlayerSprite>& sprites) {
  std::vector<unsigned char> out(12, 0);
  out[0] = 'P';
  out[1] = 'W';
  out[2] = 'A';
  out[3] = 'D';
  std::vector<Entry> entries;
  entries.push_back({12, 0, "S_START"});
  for (const PlayerSprite& sprite : sprites) {
    const auto at = static_cast<std::size_t>(sprite.offset);
    const auto size = static_cast<std::size_t>(sprite.size);
    // `out.size()` is taken before the insert, so it is this lump's start: after a first sprite of
    // 100 bytes at 12, the second gets 112.
    entries.push_back(
        {static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(size), sprite.name});
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
               file.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  entries.push_back({static_cast<std::uint32_t>(out.size()), 0, "S_END"});
  putInt32(out, 4, static_cast<std::uint32_t>(entries.size()));
  // The size is the directory's start only until the loop below grows `out`.
  putInt32(out, 8, static_cast<std::uint32_t>(out.size()));
  for (const Entry& entry : entries) {
    const std::size_t at = out.size();
    out.resize(at + 16, 0);
    putInt32(out, at, entry.offset);
    putInt32(out, at + 4, entry.size);
    // An eight-letter name fills its field with no closing zero; a shorter one keeps the zeros of
    // `resize`.
    for (std::size_t i = 0; i < entry.name.size() && i < 8; ++i) {
      out[at + 8 + i] = static_cast<unsigned char>(entry.name[i]);
    }
  }
  return out;
}

}  // namespace huevox::mapper
