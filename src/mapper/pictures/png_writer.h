// PNG encoding of an RGBA picture into memory: indexed where it has at most
// 256 colours (the sheets and the chart, paletted by nature), else RGBA.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace huevox::mapper {

// Returns false (and sets `error`) when the picture cannot be encoded. The
// PNG carries a text chunk that names huevox2-map as the program that wrote
// it (see isOurPicture).
bool encodePng(const std::vector<unsigned char>& rgba, int width, int height,
               std::vector<unsigned char>& png, std::string& error);

// Whether `png` is a PNG that encodePng wrote: its text chunk says so.
// The chunk stands among the first, right after the header, so the first
// kPictureMarkWithin bytes of a file are all it needs, whatever the file's
// size.
inline constexpr std::size_t kPictureMarkWithin = 65536;
bool isOurPicture(const std::vector<unsigned char>& png);

}  // namespace huevox::mapper
