// Reads the archive's directory and the player sprites in it: which bytes of
// the file are pixels of a player sprite picture. The pass's check and the
// map tool share this reading, so they agree on what a sprite pixel is.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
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
bool isPlayerSpriteName(const std::string& name);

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
  // `offset` is 0-based in the file.
  bool contains(std::int64_t offset) const {
    if (offset < first_ || offset >= first_ + static_cast<std::int64_t>(bits_.size()) * 64) {
      return false;
    }
    std::uint64_t i = static_cast<std::uint64_t>(offset - first_);
    return (bits_[i >> 6] >> (i & 63)) & 1u;
  }

  // For loops that test many offsets: the set covers `span()` offsets from
  // `first()`, one bit each in `bits()`.
  std::int64_t first() const { return first_; }
  std::uint64_t span() const { return static_cast<std::uint64_t>(bits_.size()) * 64; }
  const std::uint64_t* bits() const { return bits_.data(); }

 private:
  std::int64_t first_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace huevox
