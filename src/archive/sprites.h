// Reads the archive's directory and the player sprites in it: which bytes of
// the file are pixels of a player sprite picture. The pass's check and the
// map tool share this reading, so they agree on what a sprite pixel is.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace huevox {

struct WadLump {
  std::string name;         // up to 8 characters, the NUL padding removed
  std::int64_t offset = 0;  // 0-based byte offset of the data
  std::int64_t size = 0;
};

// The directory as far as the file holds it; entries that point outside the
// file keep their values (callers decide). Empty when the header is short.
std::vector<WadLump> readDirectory(std::span<const unsigned char> file);

// One run of pixels of a column: `length` bytes from `pixelOffset` (0-based
// in the file), drawn from row `top` down. The file also holds a padding
// byte just before and just after the run.
struct SpritePost {
  int column = 0;
  int top = 0;
  std::int64_t pixelOffset = 0;
  int length = 0;
};

struct PlayerSprite {
  std::string name;
  std::int64_t offset = 0;  // of the lump's data in the file
  std::int64_t size = 0;
  int width = 0;
  int height = 0;
  int leftOffset = 0;
  int topOffset = 0;
  bool sharesData = false;        // the same data as an earlier sprite
  std::vector<SpritePost> posts;  // in file order of their pixel bytes
};

// True when `name` is a player sprite's lump name: it begins with "PLAY" and
// is not the palette "PLAYPAL".
bool isPlayerSpriteName(std::string_view name);

// Reads `lump` (the lump's bytes, found at `offset` in the file) as a
// picture: header, column offsets inside the lump past the offset table,
// posts ended by FFh (tall posts of DeePsea included). False when it is
// not one.
bool readPicture(std::span<const unsigned char> lump, std::int64_t offset, PlayerSprite& sprite);

// The player sprites in directory order: lumps with a player sprite name
// that lie inside the file and read as pictures.
std::vector<PlayerSprite> findPlayerSprites(std::span<const unsigned char> file);

// The same for a file that is read piece by piece: `readBytes` fills the
// buffer with `size` bytes from `offset` and answers false when it cannot.
using ReadBytes =
    std::function<bool(std::int64_t offset, std::size_t size, std::vector<unsigned char>& bytes)>;
std::vector<PlayerSprite> findPlayerSprites(std::int64_t fileSize, const ReadBytes& readBytes);

// The bytes that a pixel map may target: every pixel byte of the player
// sprites and the padding byte on either side of each run.
class SpritePixelSet {
 public:
  explicit SpritePixelSet(const std::vector<PlayerSprite>& sprites);

  // The set as plain values, with the one test of a bit. A loop that stores
  // through an unsigned char pointer (which may alias the set itself) keeps
  // a copy of these in registers rather than asking the set each time.
  struct Bits {
    const std::uint64_t* words = nullptr;
    std::uint64_t span = 0;  // offsets covered, from first()
    // Whether the byte `index` places past first() is in the set.
    bool has(std::uint64_t index) const {
      return index < span && ((words[index >> 6] >> (index & 63)) & 1u) != 0;
    }
  };
  Bits bits() const { return {bits_.data(), static_cast<std::uint64_t>(bits_.size()) * 64}; }

  // `offset` is 0-based in the file.
  bool contains(std::int64_t offset) const {
    return bits().has(static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(first_));
  }

  // The 0-based file offset of the first byte that bit 0 stands for.
  std::int64_t first() const { return first_; }

 private:
  std::int64_t first_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace huevox
