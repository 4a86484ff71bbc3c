// A picture of at most 256 colours is written indexed, compressed here by a
// one-pass deflate that takes runs and repeated rows, all that its flat
// colours need; any other is written as RGBA by stb_image_write (a header of
// Debian's libstb-dev), compiled here with internal linkage and without its
// file functions, so both platforms build the same code and the programs
// link no image library.
#include "mapper/pictures/png_writer.h"

#include <algorithm>
#include <array>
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

void appendChunk(std::vector<unsigned char>& png, const char (&type)[5], const unsigned char* data,
                 std::size_t length) {
  putBig32(png, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data, data + length);
  putBig32(png, crc32(png.data() + typeAt, png.size() - typeAt));
}

// The picture's colours, at most 256 of them, and each pixel's index among
// them; false when it has more.
bool indexColours(const std::vector<unsigned char>& rgba, std::vector<std::uint32_t>& colours,
                  std::vector<unsigned char>& indexes) {
  // An open table of the colours met; a run of one colour, the common case,
  // is found without it.
  constexpr std::size_t kSlots = 1024;
  std::array<std::int16_t, kSlots> slots;
  slots.fill(-1);
  indexes.resize(rgba.size() / 4);
  std::uint32_t last = 0;
  int lastIndex = -1;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const unsigned char* p = rgba.data() + 4 * i;
    const std::uint32_t colour =
        std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    if (lastIndex < 0 || colour != last) {
      std::size_t slot = (colour * 2654435761u) >> 22;
      while (slots[slot] >= 0 && colours[static_cast<std::size_t>(slots[slot])] != colour) {
        slot = (slot + 1) % kSlots;
      }
      if (slots[slot] < 0) {
        if (colours.size() == 256) return false;
        slots[slot] = static_cast<std::int16_t>(colours.size());
        colours.push_back(colour);
      }
      last = colour;
      lastIndex = slots[slot];
    }
    indexes[i] = static_cast<unsigned char>(lastIndex);
  }
  return true;
}

// Bits into bytes, the first bit the lowest, as deflate packs them.
struct BitWriter {
  std::vector<unsigned char>& out;
  std::uint32_t bits = 0;
  int count = 0;

  void put(std::uint32_t value, int width) {
    bits |= value << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<unsigned char>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  // A Huffman code, which deflate packs from its highest bit down.
  void putCode(std::uint32_t code, int width) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < width; ++i) reversed |= ((code >> i) & 1u) << (width - 1 - i);
    put(reversed, width);
  }
  void flush() {
    if (count > 0) out.push_back(static_cast<unsigned char>(bits));
    bits = 0;
    count = 0;
  }
};

// A symbol of deflate's fixed literal/length code.
void putSymbol(BitWriter& writer, int symbol) {
  if (symbol < 144) {
    writer.putCode(0x30u + static_cast<std::uint32_t>(symbol), 8);
  } else if (symbol < 256) {
    writer.putCode(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  } else if (symbol < 280) {
    writer.putCode(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    writer.putCode(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
  }
}

// A match of `length` bytes (3 to 258) at `distance` (1 to 32768) back.
void putMatch(BitWriter& writer, int length, int distance) {
  static constexpr int kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr int kDistanceBase[] = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int code = 28;
  while (kLengthBase[code] > length) --code;
  putSymbol(writer, 257 + code);
  writer.put(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
  code = 29;
  while (kDistanceBase[code] > distance) --code;
  writer.putCode(static_cast<std::uint32_t>(code), 5);
  writer.put(static_cast<std::uint32_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
}

// `data` as a zlib stream of one deflate block in the fixed codes, its
// matches taken at distance 1 (a run of one byte) and at `row` (the row
// above): what pictures of flat colour are made of, found in one pass
// without the search of a general compressor.
std::vector<unsigned char> packRows(const std::vector<unsigned char>& data, std::size_t row) {
  constexpr std::size_t kLongest = 258;
  constexpr std::size_t kFarthest = 32768;
  std::vector<unsigned char> out = {0x78, 0x01};  // deflate, a 32 KiB window, the fastest
  BitWriter writer{out};
  writer.put(1, 1);  // the last block
  writer.put(1, 2);  // of the fixed codes
  const std::size_t size = data.size();
  const auto matched = [&](std::size_t at, std::size_t distance) {
    std::size_t length = 0;
    if (distance == 0 || distance > at || distance > kFarthest) return length;
    while (length < kLongest && at + length < size &&
           data[at + length] == data[at + length - distance]) {
      ++length;
    }
    return length;
  };
  for (std::size_t at = 0; at < size;) {
    const std::size_t run = matched(at, 1);
    const std::size_t above = matched(at, row);
    const std::size_t length = std::max(run, above);
    if (length >= 3) {
      putMatch(writer, static_cast<int>(length), static_cast<int>(above >= run ? row : 1));
      at += length;
    } else {
      putSymbol(writer, data[at]);
      ++at;
    }
  }
  putSymbol(writer, 256);
  writer.flush();
  std::uint32_t low = 1, high = 0;
  for (std::size_t at = 0; at < size;) {
    // 5552 bytes are the most whose sums cannot pass 32 bits.
    const std::size_t end = std::min(size, at + 5552);
    for (; at < end; ++at) {
      low += data[at];
      high += low;
    }
    low %= 65521;
    high %= 65521;
  }
  putBig32(out, high << 16 | low);
  return out;
}

// The picture as an indexed PNG (its colours in PLTE, their alpha in tRNS
// where any is not opaque, each row unfiltered, as suits indexed pixels):
// a quarter of the bytes to compress, and no filter to choose per row. False
// when it has more than 256 colours.
bool encodeIndexed(const std::vector<unsigned char>& rgba, int width, int height,
                   std::vector<unsigned char>& png) {
  std::vector<std::uint32_t> colours;
  std::vector<unsigned char> indexes;
  if (!indexColours(rgba, colours, indexes)) return false;
  const auto w = static_cast<std::size_t>(width);
  std::vector<unsigned char> rows;
  rows.reserve((w + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), indexes.begin() + static_cast<std::ptrdiff_t>(y * w),
                indexes.begin() + static_cast<std::ptrdiff_t>((y + 1) * w));
  }
  const std::vector<unsigned char> packed = packRows(rows, w + 1);
  std::vector<unsigned char> head;
  putBig32(head, static_cast<std::uint32_t>(width));
  putBig32(head, static_cast<std::uint32_t>(height));
  // 8 bits an index; colour type 3, indexed; the one compression, filtering
  // and no interlace.
  const unsigned char rest[] = {8, 3, 0, 0, 0};
  head.insert(head.end(), rest, rest + sizeof rest);
  std::vector<unsigned char> palette, alpha;
  bool opaque = true;
  for (std::uint32_t colour : colours) {
    for (int shift : {24, 16, 8}) palette.push_back(static_cast<unsigned char>(colour >> shift));
    alpha.push_back(static_cast<unsigned char>(colour));
    opaque = opaque && (colour & 0xFFu) == 0xFFu;
  }
  png.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  appendChunk(png, "IHDR", head.data(), head.size());
  appendChunk(png, "PLTE", palette.data(), palette.size());
  if (!opaque) appendChunk(png, "tRNS", alpha.data(), alpha.size());
  appendChunk(png, "IDAT", packed.data(), packed.size());
  appendChunk(png, "IEND", nullptr, 0);
  return true;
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
  if (!encodeIndexed(rgba, width, height, png) &&
      stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4) == 0) {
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
