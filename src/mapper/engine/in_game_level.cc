#include "mapper/engine/in_game_level.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "archive/little_endian.h"

namespace huevox::mapper {
namespace {

// Plain looks that Doom, Doom II, Final Doom and Freedoom all hold under
// these names, none of them animated.
constexpr std::string_view kPlainWalls[] = {"STARTAN3", "STARTAN2", "STONE2"};
constexpr std::string_view kPlainFlats[] = {"FLOOR4_8", "FLOOR5_1", "FLAT1"};

// The room, in map units; the players stand well inside it, so the shots
// and the walk reach no wall near them.
constexpr int kLeft = -384, kRight = 384, kBottom = -320, kTop = 448;
constexpr int kFloor = 0, kCeiling = 128;
// Bright enough that the suit's colours read as the palette has them,
// dim enough that the engine's light still shades them.
constexpr int kLight = 192;
constexpr int kBlock = 128;  // the blockmap's block, as the engine reads it

void put16(std::vector<unsigned char>& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void putName(std::vector<unsigned char>& out, std::string_view name) {
  for (std::size_t i = 0; i < 8; ++i) {
    out.push_back(i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
}

std::string nameAt(std::span<const unsigned char> bytes, std::size_t at) {
  std::string name;
  for (std::size_t i = 0; i < 8 && at + i < bytes.size() && bytes[at + i] != 0; ++i) {
    name += static_cast<char>(bytes[at + i]);
  }
  return name;
}

std::span<const unsigned char> lumpData(std::span<const unsigned char> file, const WadLump& lump) {
  if (lump.offset < 0 || lump.size < 0 ||
      static_cast<std::uint64_t>(lump.offset) + static_cast<std::uint64_t>(lump.size) >
          file.size()) {
    return {};
  }
  return file.subspan(static_cast<std::size_t>(lump.offset), static_cast<std::size_t>(lump.size));
}

// The names that TEXTURE1 and TEXTURE2 define, in their order.
std::vector<std::string> textureNames(std::span<const unsigned char> file,
                                      const std::vector<WadLump>& lumps) {
  std::vector<std::string> names;
  for (const WadLump& lump : lumps) {
    if (lump.name != "TEXTURE1" && lump.name != "TEXTURE2") continue;
    const std::span<const unsigned char> data = lumpData(file, lump);
    if (data.size() < 4) continue;
    const std::uint32_t count = littleEndian32(data.data());
    // Counted in std::size_t: an offset near 2^32 plus a name's 8 bytes
    // must not wrap round to a small number that seems to lie inside.
    for (std::size_t i = 0; i < count && 4 + 4 * (i + 1) <= data.size(); ++i) {
      const std::size_t at = littleEndian32(data.data() + 4 + 4 * i);
      if (at + 8 <= data.size()) names.push_back(nameAt(data, at));
    }
  }
  return names;
}

// The flats: lumps of 64 x 64 bytes between a flat marker pair.
std::vector<std::string> flatNames(const std::vector<WadLump>& lumps) {
  std::vector<std::string> names;
  bool inside = false;
  for (const WadLump& lump : lumps) {
    if (lump.name == "F_START" || lump.name == "FF_START") inside = true;
    if (lump.name == "F_END" || lump.name == "FF_END") inside = false;
    if (inside && lump.size == 64 * 64) names.push_back(lump.name);
  }
  return names;
}

template <std::size_t N>
std::string choose(const std::vector<std::string>& names, const std::string_view (&plain)[N],
                   std::size_t fallback) {
  for (std::string_view name : plain) {
    if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  }
  // A look of no name (a hostile texture table or lump entry) is no look:
  // the engine would find none by it.
  return names.size() > fallback && !names[fallback].empty() ? names[fallback]
                                                             : std::string(plain[0]);
}

struct Vertex {
  int x, y;
};

// The room's corners in the order of its walls, clockwise seen from above:
// each wall's right side, its front, faces into the room.
constexpr Vertex kCorners[] = {{kLeft, kBottom}, {kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}};
constexpr int kWalls = 4;

// The walls' directions as the engine's angles (a 16th of a circle is 4096).
constexpr int kWallAngles[] = {0x4000, 0, 0xC000, 0x8000};

std::vector<unsigned char> things() {
  std::vector<unsigned char> out;
  struct Thing {
    int x, y, type;
  };
  // Players 2 and 4 are not in the demo's game; their starts stand behind
  // the viewer, out of its sight, for an engine that wants all four.
  for (const Thing& thing : {Thing{kShownX, kShownY, 1}, Thing{-128, 256, 2},
                             Thing{kViewerX, kViewerY, 3}, Thing{128, 256, 4}}) {
    put16(out, thing.x);
    put16(out, thing.y);
    put16(out, 0);  // facing east
    put16(out, thing.type);
    put16(out, 7);  // on every skill
  }
  return out;
}

// Which walls touch each block of the blockmap, one list per block (0,
// the walls, then FFFFh), after the header and the lists' offsets.
std::vector<unsigned char> blockmap() {
  const int originX = kLeft - 8, originY = kBottom - 8;
  const int columns = (kRight - originX) / kBlock + 1;
  const int rows = (kTop - originY) / kBlock + 1;
  std::vector<unsigned char> lists;
  std::vector<int> offsets;
  const int listsStart = 4 + columns * rows;  // in 16-bit words
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      offsets.push_back(listsStart + static_cast<int>(lists.size() / 2));
      const int x0 = originX + column * kBlock, y0 = originY + row * kBlock;
      put16(lists, 0);
      for (int wall = 0; wall < kWalls; ++wall) {
        const Vertex a = kCorners[wall], b = kCorners[(wall + 1) % kWalls];
        if (std::max(a.x, b.x) >= x0 && std::min(a.x, b.x) <= x0 + kBlock &&
            std::max(a.y, b.y) >= y0 && std::min(a.y, b.y) <= y0 + kBlock) {
          put16(lists, wall);
        }
      }
      put16(lists, 0xFFFF);
    }
  }
  std::vector<unsigned char> out;
  for (int value : {originX, originY, columns, rows}) put16(out, value);
  for (int offset : offsets) put16(out, offset);
  out.insert(out.end(), lists.begin(), lists.end());
  return out;
}

}  // namespace

RoomLooks roomLooksOf(std::span<const unsigned char> file, const std::vector<WadLump>& lumps) {
  return {choose(textureNames(file, lumps), kPlainWalls, 1),
          choose(flatNames(lumps), kPlainFlats, 0)};
}

std::vector<PwadLump> roomLevelLumps(const std::string& level, const RoomLooks& looks) {
  std::vector<unsigned char> lines, sides, vertexes, segs, sector;
  for (int wall = 0; wall < kWalls; ++wall) {
    put16(vertexes, kCorners[wall].x);
    put16(vertexes, kCorners[wall].y);
    for (int value : {wall, (wall + 1) % kWalls, 1 /* blocks all */, 0, 0, wall, 0xFFFF}) {
      put16(lines, value);
    }
    put16(sides, 0);
    put16(sides, 0);
    putName(sides, "-");
    putName(sides, "-");
    putName(sides, looks.wall);
    put16(sides, 0);
    for (int value : {wall, (wall + 1) % kWalls, kWallAngles[wall], wall, 0, 0}) {
      put16(segs, value);
    }
  }
  std::vector<unsigned char> subsectors;
  put16(subsectors, kWalls);
  put16(subsectors, 0);
  put16(sector, kFloor);
  put16(sector, kCeiling);
  putName(sector, looks.flat);
  putName(sector, looks.flat);
  for (int value : {kLight, 0, 0}) put16(sector, value);
  return {{level, {}},
          {"THINGS", things()},
          {"LINEDEFS", lines},
          {"SIDEDEFS", sides},
          {"VERTEXES", vertexes},
          {"SEGS", segs},
          {"SSECTORS", subsectors},
          {"NODES", {}},
          {"SECTORS", sector},
          {"REJECT", {0}},
          {"BLOCKMAP", blockmap()}};
}

}  // namespace huevox::mapper
