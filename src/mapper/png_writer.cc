// libpng reports errors by longjmp, so everything that owns memory is made
// before setjmp and the code between setjmp and the end only calls libpng.
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace huevox::mapper {
namespace {

struct Sink {
  std::vector<unsigned char>* bytes;
  char message[256];
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

void keepError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool encodePng(const std::vector<unsigned char>& rgba, int width, int height,
               std::vector<unsigned char>& png, std::string& error) {
  if (width < 1 || height < 1 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "nothing to draw";
    return false;
  }
  png.clear();
  Sink sink{&png, {}};
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
  }
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, keepError, ignoreWarning);
  if (writer == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(writer);
  if (info == nullptr || setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    error = sink.message[0] != '\0' ? sink.message : "out of memory";
    return false;
  }
  png_set_write_fn(writer, &sink, appendBytes, flushNothing);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  png_write_image(writer, rows.data());
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace huevox::mapper
