// The encoder is stb_image_write (a header of Debian's libstb-dev), compiled
// here with internal linkage and without its file functions, so both
// platforms build the same code and the programs link no image library.
#include "mapper/pictures/png_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace huevox::mapper {
namespace {

// The text chunk that marks our pictures: the keyword PNG registers for the
// program that made a picture, then its name.
constexpr char kMarkText[] = "Software\0huevox2-map";
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kHeaderChunkSize = 12 + 13;  // length, type, IHDR's 13 bytes, CRC

std::uint32_t crc32(const unsigned char* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void putBig32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

std::vector<unsigned char> markChunk() {
  std::vector<unsigned char> chunk;
  constexpr std::size_t length = sizeof kMarkText - 1;
  putBig32(chunk, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = chunk.size();
  for (char c : {'t', 'E', 'X', 't'}) chunk.push_back(static_cast<unsigned char>(c));
  chunk.insert(chunk.end(), kMarkText, kMarkText + length);
  putBig32(chunk, crc32(chunk.data() + typeAt, chunk.size() - typeAt));
  return chunk;
}

void appendBytes(void* context, void* data, int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + length);
}

}  // namespace

bool encodePng(const std::vector<unsigned char>& rgba, int width, int height,
               std::vector<unsigned char>& png, std::string& error) {
  if (width < 1 || height < 1 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "nothing to draw";
    return false;
  }
  // The encoder sizes its filtered copy, (4 * width + 1) * height bytes, in an int.
  constexpr long long kLargest = 0x7fffffff;
  if ((4LL * width + 1) * height > kLargest) {
    error = "picture too large";
    return false;
  }
  png.clear();
  // The encoder fails only when it cannot allocate its buffers.
  if (stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4) == 0) {
    png.clear();
    error = "out of memory";
    return false;
  }
  const std::vector<unsigned char> mark = markChunk();
  png.insert(png.begin() + kSignatureSize + kHeaderChunkSize, mark.begin(), mark.end());
  return true;
}

bool isOurPicture(const std::vector<unsigned char>& png) {
  static const unsigned char kSignature[kSignatureSize] = {0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};
  if (png.size() < kSignatureSize ||
      !std::equal(kSignature, kSignature + kSignatureSize, png.begin())) {
    return false;
  }
  const std::vector<unsigned char> mark = markChunk();
  // Among the chunks before the picture's data.
  std::size_t at = kSignatureSize;
  while (at + 12 <= png.size()) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) return false;
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    if (type == "IDAT" || type == "IEND") return false;
    if (length + 12 == mark.size() &&
        std::equal(mark.begin(), mark.end(), png.begin() + static_cast<std::ptrdiff_t>(at))) {
      return true;
    }
    at += length + 12;
  }
  return false;
}

}  // namespace huevox::mapper
