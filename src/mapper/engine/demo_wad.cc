/*
 * Draws a few player sprites from shaded boxes and ellipses and packs them with a palette into the
 * bytes of an IWAD, all in memory. makeDemoWad drives it: it writes out demoPalette, takes the
 * frames from demoFrames and has encodePicture turn each into a lump. The figures are painted on a
 * Canvas in palette indexes, with -1 for a pixel not drawn. The shades therefore depend on the
 * ramps in demoPalette, and a change to one means checking the other.
 */
#include "mapper/engine/demo_wad.h"

#include <cstdint>
#include <string>
#include <utility>

namespace huevox::mapper {
namespace {

// Low byte first, as the format wants on any host. A negative value goes out in two's complement:
// -4 becomes FC FF.
void put16(std::vector<unsigned char>& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// `count` colours from `from` to `to`, both included.
void ramp(Palette& palette, int first, int count, Rgb from, Rgb to) {
  // Dividing by count - 1 makes the last entry exactly `to`; a ramp of one entry is just `from`.
  // Multiplying before dividing keeps the steps: red from 119 to 11 over 16 entries gives 119 +
  // (-108 * 1 / 15) = 112 for the second.
  for (int i = 0; i < count; ++i) {
    Rgb colour;
    for (int c = 0; c < 3; ++c) {
      colour[static_cast<std::size_t>(c)] = static_cast<unsigned char>(
          from[static_cast<std::size_t>(c)] +
          (to[static_cast<std::size_t>(c)] - from[static_cast<std::size_t>(c)]) * i /
              (count > 1 ? count - 1 : 1));
    }
    palette[static_cast<std::size_t>(first + i)] = colour;
  }
}

class Canvas {
 public:
  Canvas(std::string name, int width, int height) {
    image_.name = std::move(name);
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<std::size_t>(width) * height, -1);
  }
  // Pixels outside the picture are dropped, so a shape may overhang an edge without wrapping into
  // the next row.
  void set(int x, int y, int index) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    image_.pixels[static_cast<std::size_t>(y * image_.width + x)] = index;
  }
  // A box shaded across its width from `light` to `dark` (palette indexes).
  void box(int x0, int y0, int width, int height, int light, int dark) {
    for (int x = 0; x < width; ++x) {
      // The last column gets exactly `dark`, the ones between are rounded towards `light`: a leg 6
      // wide from 115 to 123 is shaded 115, 116, 118, 119, 121, 123.
      const int index = light + (dark - light) * x / (width > 1 ? width - 1 : 1);
      for (int y = 0; y < height; ++y) set(x0 + x, y0 + y, index);
    }
  }
  void ellipse(int cx, int cy, int rx, int ry, int light, int dark) {
    for (int y = -ry; y <= ry; ++y) {
      for (int x = -rx; x <= rx; ++x) {
        // The ellipse equation multiplied through by both squared radii, to stay in integers. With
        // radii 6 and 7, (6, 0) gives 1764 against 1764 and is drawn; (6, 1) gives 1800 and is
        // not. The shade below divides by 2 * rx, so rx must be at least 1.
        if (x * x * ry * ry + y * y * rx * rx > rx * rx * ry * ry) continue;
        set(cx + x, cy + y, light + (dark - light) * (x + rx) / (2 * rx));
      }
    }
  }
  // Moves the picture out, so it must be the last call on a canvas.
  SpriteImage take() { return std::move(image_); }

 private:
  SpriteImage image_;
};

// The figure standing, legs apart by `stride`, the gun raised by `aim`.
SpriteImage standingFigure(const std::string& name, int stride, int aim) {
  // Later shapes paint over earlier ones, so the order matters: face over helmet, visor over face,
  // gun over arm.
  Canvas c(name, 30, 56);
  c.ellipse(15, 7, 6, 7, 113, 126);  // helmet: suit greens
  c.box(11, 7, 9, 5, 66, 76);        // face: tans
  c.box(12, 8, 7, 2, 96, 104);       // visor: greys
  c.box(8, 15, 15, 15, 112, 127);    // chest: every suit green, light to dark
  c.box(8, 30, 15, 2, 110, 111);     // belt: kept by Partial, not the suit
  c.box(3, 16, 5, 13, 114, 124);     // arms
  // The arm shortens by as much as the glove rises, so they keep touching: with `aim` 4 it is 9
  // rows from row 16, and the glove starts at row 25.
  c.box(23, 16, 5, 13 - aim, 116, 125);
  c.box(3, 29, 5, 3, 128, 130);  // gloves: kept by Partial, not the suit
  c.box(23, 29 - aim, 5, 3, 128, 130);
  c.box(20, 24 - aim, 9, 3, 84, 100);      // gun: greys
  // A `stride` of 2 puts the legs in columns 7 to 12 and 18 to 23; -1 puts them in 10 to 15 and 15
  // to 20, where the second covers the shared column.
  c.box(9 - stride, 32, 6, 17, 115, 123);  // legs
  c.box(16 + stride, 32, 6, 17, 117, 126);
  c.box(8 - stride, 49, 7, 6, 132, 140);  // boots: browns
  c.box(16 + stride, 49, 7, 6, 134, 142);
  return c.take();
}

SpriteImage lyingFigure(const std::string& name) {
  Canvas c(name, 54, 16);
  c.ellipse(6, 8, 5, 5, 113, 126);
  c.box(11, 4, 18, 9, 112, 127);
  c.box(29, 5, 14, 7, 115, 123);
  c.box(43, 4, 7, 9, 132, 140);
  // Painted last, so that its top row covers part of the body's lowest row, 12.
  c.box(14, 12, 10, 3, 176, 183);  // a pool of red
  return c.take();
}

}  // namespace

std::vector<unsigned char> encodePicture(const SpriteImage& image, int leftOffset, int topOffset) {
  std::vector<unsigned char> columns;
  std::vector<std::uint32_t> starts;
  // Column offsets count from the start of the lump, past the 8-byte header and 4 bytes a column:
  // for a width of 30 the first column is at 128.
  const std::uint32_t table = 8 + 4 * static_cast<std::uint32_t>(image.width);
  for (int x = 0; x < image.width; ++x) {
    starts.push_back(table + static_cast<std::uint32_t>(columns.size()));
    int y = 0;
    while (y < image.height) {
      if (image.at(x, y) < 0) {
        ++y;
        continue;
      }
      // A longer run is split: 200 drawn pixels from row 0 become a post of 128 at row 0 and one
      // of 72 at row 128.
      int length = 0;
      while (y + length < image.height && length < 128 && image.at(x, y + length) >= 0) ++length;
      // The row takes one byte and 0xFF there means the end of the column, so a post must start
      // above row 255; the frames here are at most 56 high.
      columns.push_back(static_cast<unsigned char>(y));
      columns.push_back(static_cast<unsigned char>(length));
      columns.push_back(
          static_cast<unsigned char>(image.at(x, y)));  // padding, as the game's tools write it
      for (int i = 0; i < length; ++i)
        columns.push_back(static_cast<unsigned char>(image.at(x, y + i)));
      columns.push_back(static_cast<unsigned char>(image.at(x, y + length - 1)));
      y += length;
    }
    // Written for a column with nothing drawn too, whose offset then points straight at this end
    // mark.
    columns.push_back(0xFF);
  }
  std::vector<unsigned char> lump;
  put16(lump, image.width);
  put16(lump, image.height);
  put16(lump, leftOffset);
  put16(lump, topOffset);
  for (std::uint32_t start : starts) put32(lump, start);
  lump.insert(lump.end(), columns.begin(), columns.end());
  return lump;
}

// The ramps follow on from one another and fill all 256 entries, so changing one's length means
// moving its neighbours.
Palette demoPalette() {
  Palette p{};
  ramp(p, 0, 16, {0, 0, 0}, {95, 75, 55});
  ramp(p, 16, 32, {255, 183, 183}, {80, 0, 0});    // pinks
  ramp(p, 48, 32, {255, 235, 223}, {60, 40, 20});  // tans and skin
  ramp(p, 80, 32, {239, 239, 239}, {39, 39, 39});  // greys
  ramp(p, 112, 16, {119, 255, 111}, {11, 23, 7});  // the suit greens
  ramp(p, 128, 16, {191, 131, 75}, {83, 47, 15});  // browns
  ramp(p, 144, 8, {115, 131, 83}, {35, 43, 15});   // olives
  ramp(p, 152, 8, {163, 107, 63}, {63, 31, 7});
  ramp(p, 160, 8, {255, 255, 115}, {123, 123, 0});
  ramp(p, 168, 8, {255, 183, 183}, {255, 91, 91});
  ramp(p, 176, 16, {255, 0, 0}, {43, 0, 0});        // reds
  ramp(p, 192, 16, {231, 231, 255}, {0, 0, 35});    // blues
  ramp(p, 208, 16, {255, 255, 255}, {255, 55, 0});  // oranges
  ramp(p, 224, 8, {255, 255, 0}, {163, 107, 0});    // yellows
  ramp(p, 232, 8, {255, 159, 67}, {127, 35, 0});
  ramp(p, 240, 8, {0, 0, 83}, {0, 0, 0});
  ramp(p, 248, 8, {255, 159, 67}, {167, 107, 107});
  return p;
}

std::vector<SpriteImage> demoFrames() {
  std::vector<SpriteImage> frames;
  frames.push_back(standingFigure("PLAYA1", 0, 0));
  frames.push_back(standingFigure("PLAYB1", 2, 0));
  frames.push_back(standingFigure("PLAYC1", 0, 0));
  frames.push_back(standingFigure("PLAYD1", -1, 0));
  frames.push_back(standingFigure("PLAYE1", 0, 4));
  frames.push_back(standingFigure("PLAYF1", 0, 6));
  frames.push_back(lyingFigure("PLAYN0"));
  return frames;
}

std::vector<unsigned char> makeDemoWad() {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> lumps;
  const std::string note = "A demo archive made by huevox2-map demo-wad.\n";
  lumps.emplace_back("DEMOTEXT", std::vector<unsigned char>(note.begin(), note.end()));
  std::vector<unsigned char> palettes;
  const Palette palette = demoPalette();
  for (int copy = 0; copy < 14; ++copy) {  // the game keeps 14 palettes; ours are all alike
    for (const Rgb& colour : palette) palettes.insert(palettes.end(), colour.begin(), colour.end());
  }
  lumps.emplace_back("PLAYPAL", std::move(palettes));
  // Empty lumps that only mark a range: the frames must stay between S_START and S_END to be found
  // as sprites.
  lumps.emplace_back("S_START", std::vector<unsigned char>{});
  for (const SpriteImage& frame : demoFrames()) {
    // Centres the frame on the thing's position and lets its last 4 rows hang below it: 15 and 52
    // for a standing figure, 27 and 12 for the lying one.
    lumps.emplace_back(frame.name, encodePicture(frame, frame.width / 2, frame.height - 4));
  }
  lumps.emplace_back("S_END", std::vector<unsigned char>{});

  std::vector<unsigned char> wad = {'I', 'W', 'A', 'D'};
  put32(wad, static_cast<std::uint32_t>(lumps.size()));
  put32(wad, 0);  // the directory offset, filled in below
  std::vector<unsigned char> directory;
  for (const auto& [name, data] : lumps) {
    // Read before the data is appended, so the size so far is the lump's own offset; the first is
    // 12, just past the header. Empty lumps record 0.
    put32(directory, static_cast<std::uint32_t>(data.empty() ? 0 : wad.size()));
    put32(directory, static_cast<std::uint32_t>(data.size()));
    // Names fill 8 bytes, padded with zeros: S_END gets three, DEMOTEXT none and so no terminator.
    for (std::size_t i = 0; i < 8; ++i) {
      directory.push_back(i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    }
    wad.insert(wad.end(), data.begin(), data.end());
  }
  // The directory goes after all the data, so its place is known only now and is patched into
  // header bytes 8 to 11.
  const auto directoryOffset = static_cast<std::uint32_t>(wad.size());
  for (int i = 0; i < 4; ++i)
    wad[8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(directoryOffset >> (8 * i));
  wad.insert(wad.end(), directory.begin(), directory.end());
  return wad;
}

}  // namespace huevox::mapper
