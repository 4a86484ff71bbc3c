// What huevox2-map builds from an archive, over arbitrary archive bytes:
// show --in-game's room (its wall and flat by name) and its marker sprites,
// the sprites' pictures and their sheet, the sprite PWAD, and the pixel map
// that make writes with the check that reads it. Each is held to what it
// promises: names of a whole lump name, every pixel of a picture a palette
// index or none, a sheet that holds its frames, a PWAD whose sprites draw
// the archive's pictures, a marker in a colour each pixel lacks, and a map
// that its own check takes whole.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "fuzz_support.h"
#include "mapper/engine/in_game.h"
#include "mapper/engine/in_game_level.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/pictures/sprite_sheet.h"

using namespace huevox;
using namespace huevox::mapper;

namespace {

// A picture larger than this is left out of the pictures and the sheet: a
// hostile header can ask for 32767 x 32767 pixels, which costs memory, not
// coverage.
constexpr std::int64_t kLargestPicture = 1 << 16;

bool isLumpName(const std::string& name) {
  return !name.empty() && name.size() <= 8 && name.find('\0') == std::string::npos;
}

void checkRoom(std::span<const unsigned char> file, const std::vector<WadLump>& lumps) {
  const RoomLooks looks = roomLooksOf(file, lumps);
  FUZZ_CHECK(isLumpName(looks.wall), "wall '%s'", looks.wall.c_str());
  FUZZ_CHECK(isLumpName(looks.flat), "flat '%s'", looks.flat.c_str());
  if (const auto level = inGameLevelOf(lumps)) {
    FUZZ_CHECK(level->level == "MAP01" || level->level == "E1M1");
    const std::vector<unsigned char> room = makePwad(roomLevelLumps(level->level, looks));
    const std::vector<WadLump> made = readDirectory(room);
    FUZZ_CHECK(made.size() == 11 && made[0].name == level->level && made[10].name == "BLOCKMAP");
  }
}

// Every pixel of the marker's sprites is in a colour that the archive's
// pixel there does not have, where the palette has two colours to tell. The
// marker's lumps are the sprites' own, in their order, between S_START and
// S_END; each pixel is looked at where its sprite's lump holds it (a hostile
// picture's pixels may be bytes of its structure too, so the marker's lumps
// are not read as pictures again).
void checkMarker(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites,
                 const std::optional<Palette>& palette) {
  const std::vector<unsigned char> marker = markerSpritePwad(file, palette);
  std::vector<WadLump> lumps = readDirectory(marker);
  FUZZ_CHECK(lumps.size() == sprites.size() + 2, "%zu lumps for %zu sprites", lumps.size(),
             sprites.size());
  // The marker's two colours are the palette's lightest and darkest: on a
  // palette of one lightness they may be one colour.
  const auto lightness = [](const Rgb& rgb) { return rgb[0] + rgb[1] + rgb[2]; };
  if (palette && std::all_of(palette->begin(), palette->end(), [&](const Rgb& rgb) {
        return lightness(rgb) == lightness((*palette)[0]);
      })) {
    return;
  }
  const auto colourOf = [&](unsigned char index) {
    return palette ? (*palette)[index] : Rgb{index, 0, 0};
  };
  for (std::size_t s = 0; s < sprites.size(); ++s) {
    const PlayerSprite& sprite = sprites[s];
    const WadLump& lump = lumps[s + 1];
    FUZZ_CHECK(lump.name == sprite.name && lump.size == sprite.size);
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        const std::int64_t at = post.pixelOffset + i;
        const unsigned char before = file[static_cast<std::size_t>(at)];
        const unsigned char after =
            marker[static_cast<std::size_t>(lump.offset + at - sprite.offset)];
        FUZZ_CHECK(colourOf(before) != colourOf(after), "%s byte %lld: index %d to %d",
                   sprite.name.c_str(), static_cast<long long>(at - sprite.offset), before, after);
      }
    }
  }
}

// The pictures, their sheet, and the PWAD's sprites drawing the same.
void checkPictures(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites,
                   const std::optional<Palette>& palette) {
  const std::vector<unsigned char> pwad = makeSpritePwad(file, sprites);
  const std::vector<PlayerSprite> again = findPlayerSprites(pwad);
  FUZZ_CHECK(again.size() == sprites.size(), "%zu in the PWAD of %zu", again.size(),
             sprites.size());
  std::vector<SpriteImage> images;
  for (std::size_t s = 0; s < sprites.size(); ++s) {
    FUZZ_CHECK(again[s].name == sprites[s].name);
    if (std::int64_t{sprites[s].width} * sprites[s].height > kLargestPicture) continue;
    const SpriteImage image = spriteImage(file, sprites[s]);
    FUZZ_CHECK(image.width == sprites[s].width && image.height == sprites[s].height);
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
    for (int pixel : image.pixels) FUZZ_CHECK(pixel >= -1 && pixel <= 255);
    FUZZ_CHECK(spriteImage(pwad, again[s]).pixels == image.pixels, "%s", sprites[s].name.c_str());
    images.push_back(image);
  }
  if (images.empty()) return;
  const SheetLayout layout = layoutSheet(images, 1 + static_cast<int>(file.size() % 8));
  FUZZ_CHECK(layout.frames.size() == images.size());
  for (const SheetFrame& frame : layout.frames) {
    FUZZ_CHECK(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= layout.width &&
               frame.y + frame.height <= layout.height);
  }
  if (std::int64_t{layout.width} * layout.height > 16 * kLargestPicture) return;
  Palette grey{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<unsigned char>(i);
    grey[static_cast<std::size_t>(i)] = {v, v, v};
  }
  const std::vector<unsigned char> sheet = drawSheet(images, layout, palette.value_or(grey));
  FUZZ_CHECK(sheet.size() == 4 * static_cast<std::size_t>(layout.width) * layout.height);
}

// make's map of the archive, and its own check of it: it fits, records the
// bytes that are there now, and names every pixel that a record can hold.
void checkMap(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites) {
  const MadeMap made = makePixelMap(file, sprites);
  if (!made.error.empty()) {
    FUZZ_CHECK(made.bytes.empty());
    return;
  }
  FUZZ_CHECK(made.bytes.size() == 5 * made.summary.records);
  const MapCheck check = checkPixelMap(file, sprites, made.bytes);
  FUZZ_CHECK(check.fits(), "record %llu: %s",
             check.bad ? static_cast<unsigned long long>(check.bad->number) : 0ULL,
             check.bad ? check.bad->why.c_str() : "no anchor");
  FUZZ_CHECK(check.records == made.summary.records && check.differing == 0);
  FUZZ_CHECK(check.missed() == 0, "%llu missed", static_cast<unsigned long long>(check.missed()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  huevox::fuzzing::startQuietConsoleOnce();
  const std::span<const unsigned char> file(data, size);
  const std::vector<WadLump> lumps = readDirectory(file);
  const std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  const std::optional<Palette> palette = findPalette(file, lumps);
  checkRoom(file, lumps);
  checkMarker(file, sprites, palette);
  checkPictures(file, sprites, palette);
  checkMap(file, sprites);
  return 0;
}
