#include "archive/edition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "archive/little_endian.h"
#include "services/whole_files.h"

namespace huevox {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 16;
// Far beyond any game's directory (Doom II's has 2,919 entries).
constexpr std::int64_t kMostEntries = 1 << 20;

std::int64_t little32(const unsigned char* p) {
  return static_cast<std::int32_t>(littleEndian32(p));
}

}  // namespace

const EditionRule* editionOf(const std::vector<std::string>& lumps) {
  const auto holds = [&](const char* lump) {
    return std::find(lumps.begin(), lumps.end(), lump) != lumps.end();
  };
  for (const EditionRule& rule : kEditionRules) {
    bool all = true;
    for (const char* lump : rule.needs) {
      if (lump != nullptr && !holds(lump)) all = false;
    }
    if (all) return &rule;
  }
  return nullptr;
}

std::optional<std::vector<std::string>> iwadLumpNames(const std::string& name) {
  std::vector<unsigned char> header;
  std::int64_t size = 0;
  if (!readFilePart(name, 0, kHeaderSize, header, size) || header.size() < kHeaderSize ||
      std::memcmp(header.data(), "IWAD", 4) != 0) {
    return std::nullopt;
  }
  const std::int64_t count = little32(header.data() + 4);
  const std::int64_t start = little32(header.data() + 8);
  if (count < 0 || count > kMostEntries || start < 0 ||
      start + count * static_cast<std::int64_t>(kEntrySize) > size) {
    return std::nullopt;
  }
  std::vector<unsigned char> directory;
  if (!readFilePart(name, start, static_cast<std::size_t>(count) * kEntrySize, directory, size) ||
      directory.size() != static_cast<std::size_t>(count) * kEntrySize) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < directory.size(); i += kEntrySize) {
    const char* field = reinterpret_cast<const char*>(directory.data() + i + 8);
    names.emplace_back(field, strnlen(field, 8));
  }
  return names;
}

}  // namespace huevox
