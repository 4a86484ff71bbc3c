/*
 * Draws short texts into an RGBA picture from a small table of glyphs written as rows of
 * characters. drawText walks the text, asks glyphPixel about each font pixel, and paints every set
 * one as a square of `scale` by `scale` picture pixels. Unset pixels are left as they were, so the
 * background shows through. textWidth uses the same spacing, so a caller can measure a text before
 * placing it.
 */
#include "mapper/pictures/bitmap_font.h"

#include <cstddef>

#include "platform/files.h"
#include "services/text.h"

namespace huevox::mapper {
namespace {

// Each row must be kGlyphWidth characters long, because glyphPixel indexes it directly.
struct Glyph {
  char c;
  const char* rows[kGlyphHeight];  // '#' sets a pixel
};

// Looked up by linear search, so the order is free. Letters are entered as capitals only, since
// findGlyph raises its argument first; a small letter added here would never be found.
constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'-', {"...", "...", "###", "...", "..."}}, {':', {"...", ".#.", "...", ".#.", "..."}},
    {',', {"...", "...", "...", ".#.", "#.."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {'(', {"..#", ".#.", ".#.", ".#.", "..#"}}, {')', {"#..", ".#.", ".#.", ".#.", "#.."}},
};

const Glyph* findGlyph(char c) {
  c = platform::upperCaseLetter(c);
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.c == c) return &glyph;
  }
  return nullptr;
}

}  // namespace

// Answers false for a character without a glyph and for positions outside it, so drawText leaves
// such a character blank but still advances past it.
bool glyphPixel(char c, int x, int y) {
  const Glyph* glyph = findGlyph(c);
  if (glyph == nullptr || x < 0 || x >= kGlyphWidth || y < 0 || y >= kGlyphHeight) return false;
  return glyph->rows[y][x] == '#';
}

int textWidth(std::string_view text, int scale) {
  if (text.empty()) return 0;
  const auto count = static_cast<int>(text.size());
  // The gap after the last glyph is not counted: "176" at scale 2 is (3 * 4 - 1) * 2 = 22 pixels.
  return (count * (kGlyphWidth + kGlyphGap) - kGlyphGap) * scale;
}

void drawText(std::vector<unsigned char>& rgba, int width, int x, int y, std::string_view text,
              int scale, const std::array<unsigned char, 3>& colour) {
  // The height is worked out from the buffer's size at four bytes a pixel. A width of zero or less
  // gives height 0, so nothing is drawn.
  const int height = width > 0 ? static_cast<int>(rgba.size() / 4) / width : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + static_cast<int>(i) * (kGlyphWidth + kGlyphGap) * scale;
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        if (!glyphPixel(text[i], gx, gy)) continue;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            const int px = left + gx * scale + sx;
            const int py = y + gy * scale + sy;
            // Clips pixel by pixel, so text that crosses an edge is cut there. The column needs
            // its own test: one past the right edge would otherwise land at the start of the next
            // row.
            if (px < 0 || px >= width || py < 0 || py >= height) continue;
            // The cast comes first so that the whole index is computed as std::size_t and not in
            // int.
            unsigned char* out = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = 255;
          }
        }
      }
    }
  }
}

}  // namespace huevox::mapper
