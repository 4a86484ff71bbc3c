// The archive probe: the presence test, then a walk of the directory.
#include "archive/probe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/little_endian.h"
#include "services/console.h"
#include "services/numbered_files.h"
#include "services/run_end.h"

namespace huevox {
namespace {

constexpr int kArchiveNumber = 1;

std::int32_t signed32(const unsigned char* bytes) {
  return static_cast<std::int32_t>(littleEndian32(bytes));
}

constexpr std::size_t kEntrySize = 16;

bool entryNamesAnchor(const unsigned char* entry) {
  return namesAnchor({reinterpret_cast<const char*>(entry + 8), 8});
}

double deltaOf(const unsigned char* entry) {
  return static_cast<double>(anchorDelta(signed32(entry)));
}

// A tested name as the system takes it: without the NUL that ends it.
std::string plainName(std::string_view name) {
  std::string plain(name);
  if (!plain.empty() && plain.back() == '\0') plain.pop_back();
  return plain;
}

const ArchiveNames& namesOf(ArchiveKind kind) {
  return kind == ArchiveKind::DoomWad ? kArchives[0] : kArchives[1];
}

void scanArchive(ArchiveKind kind, SpriteAnchor& anchor) {
  openForReading(kArchiveNumber, archiveFileName(kind));
  unsigned char field[4];
  readAt(kArchiveNumber, 5, field, 4);
  const std::int32_t lumpCount = signed32(field);
  readNext(kArchiveNumber, field, 4);
  const std::int32_t directoryOffset = signed32(field);
  // The 1-based position is formed by a 32-bit addition, so an offset of
  // 2147483647 wraps to a negative position and is refused.
  setPosition(kArchiveNumber,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(directoryOffset) + 1u));

  bool found = false;
  for (std::int32_t entry = 1; entry <= lumpCount; ++entry) {
    unsigned char record[16];
    readNext(kArchiveNumber, record, 16);
    if (entryNamesAnchor(record)) {
      anchor.delta = deltaOf(record);
      found = true;
      break;
    }
    // Entries past the end of the file read as zeros and never match.
    if (atEndOfFile(kArchiveNumber)) break;
  }
  closeFile(kArchiveNumber);

  const std::string name = archiveDisplayName(kind);
  if (found) {
    printLine("Bitmap PLAYA1 found in " + name);
    return;
  }
  printLine(name + " does not contain PLAYA1 bitmap");
  printLine("Huevox cannot change the colors in this file.");
  printLine("");
  endRun(ExitStatus::NotPatched);
}

}  // namespace

const char* archiveFileName(ArchiveKind kind) {
  return namesOf(kind).opened;
}

const char* archiveDisplayName(ArchiveKind kind) {
  return namesOf(kind).shown;
}

ArchiveKind findArchive() {
  for (const ArchiveNames& names : kArchives) {
    if (fileExists(names.tested)) return names.kind;
  }
  // None can be opened. One that another program holds is there all the
  // same: the open that follows reports the hold ("Permission denied"),
  // where "Cannot find" would say it is missing.
  for (const ArchiveNames& names : kArchives) {
    if (heldByAnotherProgram(plainName(names.tested))) return names.kind;
  }
  return ArchiveKind::NoArchive;
}

bool fileExists(std::string_view name) {
  return canOpenForReading(plainName(name));
}

std::optional<double> findAnchorDelta(std::int64_t fileSize, const ReadBytes& readBytes) {
  // The fields of the header and the entries read as the probe reads them:
  // what lies past the end of the file reads as zeros.
  std::vector<unsigned char> bytes;
  unsigned char header[12] = {};
  const std::int64_t headerSize = std::min<std::int64_t>(fileSize, 12);
  if (headerSize > 0) {
    if (!readBytes(0, static_cast<std::size_t>(headerSize), bytes)) return std::nullopt;
    std::copy(bytes.begin(), bytes.end(), header);
  }
  const std::int32_t lumpCount = signed32(header + 4);
  const auto position = static_cast<std::int32_t>(littleEndian32(header + 8) + 1u);
  if (position < 1) return std::nullopt;  // the probe refuses such a directory
  // The walk stops at the first entry that starts at or past the end.
  const std::int64_t start = position - 1;
  const std::int64_t present = fileSize > start ? (fileSize - start + 15) / 16 : 0;
  const std::int64_t entries = std::min<std::int64_t>(std::max(lumpCount, 0), present);
  constexpr std::int64_t kEntriesPerRead = 4096;
  for (std::int64_t done = 0; done < entries; done += kEntriesPerRead) {
    const std::int64_t from = start + done * static_cast<std::int64_t>(kEntrySize);
    const std::int64_t count = std::min(kEntriesPerRead, entries - done);
    const std::int64_t size =
        std::min(count * static_cast<std::int64_t>(kEntrySize), fileSize - from);
    if (!readBytes(from, static_cast<std::size_t>(size), bytes)) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(count) * kEntrySize, 0);
    for (std::size_t at = 0; at < bytes.size(); at += kEntrySize) {
      if (entryNamesAnchor(bytes.data() + at)) return deltaOf(bytes.data() + at);
    }
  }
  return std::nullopt;
}

SpriteAnchor probeArchive() {
  SpriteAnchor anchor;
  anchor.archive = findArchive();
  if (anchor.archive == ArchiveKind::NoArchive) {
    printLine("Cannot find Doom.Wad or Doom2.Wad");
    printLine("");
    endRun(ExitStatus::NotPatched);
  }
  scanArchive(anchor.archive, anchor);
  return anchor;
}

}  // namespace huevox
