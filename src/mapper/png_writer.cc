// The encoder is stb_image_write (a header of Debian's libstb-dev), compiled
// here with internal linkage and without its file functions, so both
// platforms build the same code and the programs link no image library.
#include "png_writer.h"

#include <cstddef>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace huevox::mapper {
namespace {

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
  return true;
}

}  // namespace huevox::mapper
