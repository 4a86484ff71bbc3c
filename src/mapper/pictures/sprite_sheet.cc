/*
 * Takes sprites from archive bytes to pictures. findPalette and spriteImage read the file; from
 * there on a picture is a grid of palette indexes with -1 for transparent, and colours come in
 * only when drawSheet or terminalPicture looks them up. For a sheet, layoutSheet first places the
 * images, then drawSheet paints the same images, in the same order, at those places.
 */
#include "mapper/pictures/sprite_sheet.h"

#include <algorithm>

namespace huevox::mapper {

std::optional<Palette> findPalette(std::span<const unsigned char> file,
                                   const std::vector<WadLump>& lumps) {
  for (const WadLump& lump : lumps) {
    if (lump.name != "PLAYPAL") continue;
    // 768 bytes are 256 colours of three bytes each. The first lump of this name settles the
    // result: if it is too short or runs past the file, later ones are not tried.
    if (lump.offset < 0 || lump.size < 768 ||
        lump.offset + 768 > static_cast<std::int64_t>(file.size())) {
      return std::nullopt;
    }
    Palette palette;
    const unsigned char* bytes = file.data() + lump.offset;
    for (std::size_t i = 0; i < 256; ++i) {
      palette[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    return palette;
  }
  return std::nullopt;
}

SpriteImage spriteImage(std::span<const unsigned char> file, const PlayerSprite& sprite) {
  SpriteImage image;
  image.name = sprite.name;
  image.width = sprite.width;
  image.height = sprite.height;
  // Everything starts transparent, and the posts then fill in what they cover.
  image.pixels.assign(static_cast<std::size_t>(sprite.width) * sprite.height, -1);
  for (const SpritePost& post : sprite.posts) {
    for (int i = 0; i < post.length; ++i) {
      const int row = post.top + i;
      // Only the row is checked here; the post's column and pixelOffset are used as they come, so
      // `sprite` must have been read from this same `file`.
      if (row >= sprite.height) break;
      image.pixels[static_cast<std::size_t>(row) * sprite.width + post.column] =
          file[static_cast<std::size_t>(post.pixelOffset + i)];
    }
  }
  return image;
}

SheetLayout layoutSheet(const std::vector<SpriteImage>& images, int columns) {
  SheetLayout layout;
  // An empty layout is all zeros; going on would also hand std::clamp an upper bound of 0 below
  // its lower bound of 1.
  if (images.empty()) return layout;
  for (const SpriteImage& image : images) {
    layout.cellWidth = std::max(layout.cellWidth, image.width + kSheetGap);
    layout.cellHeight = std::max(layout.cellHeight, image.height + kSheetGap);
  }
  const int count = static_cast<int>(images.size());
  layout.columns = std::clamp(columns, 1, count);
  // Rounds up, so a partly filled last row counts: 5 images in 2 columns give (5 + 1) / 2 = 3
  // rows.
  layout.rows = (count + layout.columns - 1) / layout.columns;
  layout.width = layout.columns * layout.cellWidth;
  layout.height = layout.rows * layout.cellHeight;
  for (int i = 0; i < count; ++i) {
    const SpriteImage& image = images[static_cast<std::size_t>(i)];
    // Half the gap goes before each picture. With cells of 7 x 12 in 2 columns, image 3 stands in
    // column 1, row 1, at x = 7 + 1 = 8 and y = 12 + 1 = 13.
    layout.frames.push_back(SheetFrame{
        image.name, (i % layout.columns) * layout.cellWidth + kSheetGap / 2,
        (i / layout.columns) * layout.cellHeight + kSheetGap / 2, image.width, image.height});
  }
  return layout;
}

std::vector<unsigned char> drawSheet(const std::vector<SpriteImage>& images,
                                     const SheetLayout& layout, const Palette& palette) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(layout.width) * layout.height * 4, 0);
  for (std::size_t i = 0; i < images.size() && i < layout.frames.size(); ++i) {
    const SpriteImage& image = images[i];
    const SheetFrame& frame = layout.frames[i];
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int index = image.at(x, y);
        // Skipped pixels keep the zeros of the buffer, alpha included.
        if (index < 0) continue;
        const Rgb& colour = palette[static_cast<std::size_t>(index)];
        unsigned char* out =
            &rgba[(static_cast<std::size_t>(frame.y + y) * layout.width + frame.x + x) * 4];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out[3] = 255;
      }
    }
  }
  return rgba;
}

ColourText terminalPicture(const SpriteImage& image, const Palette& palette) {
  ColourText text;
  const auto colour = [&](int index) { return palette[static_cast<std::size_t>(index)]; };
  for (int y = 0; y < image.height; y += 2) {
    // With an odd height the last line has no lower row, which counts as transparent: 5 rows give
    // 3 lines.
    const auto drawn = [&](int x) {
      return image.at(x, y) >= 0 || (y + 1 < image.height && image.at(x, y + 1) >= 0);
    };
    // A line ends at its last drawn cell: no trailing blanks.
    int end = image.width;
    while (end > 0 && !drawn(end - 1)) --end;
    // The line is added even when nothing in it is drawn, so the lines below keep their height.
    std::vector<ColourRun>& line = text.lines.emplace_back();
    for (int x = 0; x < end; ++x) {
      const int upper = image.at(x, y);
      const int lower = y + 1 < image.height ? image.at(x, y + 1) : -1;
      if (upper < 0 && lower < 0) {
        line.push_back({" ", std::nullopt, std::nullopt});
      } else if (lower < 0) {
        line.push_back({"\u2580", colour(upper), std::nullopt});
      } else if (upper < 0) {
        // The lower half block takes the colour as its foreground, which leaves the upper half to
        // the terminal's own background.
        line.push_back({"\u2584", colour(lower), std::nullopt});
      } else {
        line.push_back({"\u2580", colour(upper), colour(lower)});
      }
    }
  }
  return text;
}

}  // namespace huevox::mapper
