// The probe's walk: which archive it takes, how far it reads the directory
// for "PLAYA1", the shift it gives, and what it prints when it ends the run.
#include "archive/probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_end_of.h"
#include "services/run_end.h"
#include "test_support.h"
#include "test_wad.h"

namespace huevox {
namespace {

using mapper::testing::TestWad;
using testing::CapturedConsole;
using testing::ScopedTempDir;
using testing::writeFile;
using Bytes = std::vector<unsigned char>;

constexpr const char* kNotInDoom =
    "Doom.Wad does not contain PLAYA1 bitmap\r\nHuevox cannot change the colors in this file.\r\n"
    "\r\n";

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// An archive whose lumps are the names given, each of 4 bytes; PLAYA1's
// data then lies at 12 + lead + 4 × its place.
Bytes archive(const std::vector<std::string>& names, std::size_t lead = 0) {
  TestWad wad(lead);
  for (const std::string& name : names) wad.add(name, Bytes(4, 0));
  return wad.build();
}

// The same with the header's lump count or directory offset set.
Bytes withCount(Bytes bytes, std::int32_t count) {
  put32(bytes, 4, static_cast<std::uint32_t>(count));
  return bytes;
}
Bytes withDirectoryAt(Bytes bytes, std::int32_t offset) {
  put32(bytes, 8, static_cast<std::uint32_t>(offset));
  return bytes;
}

struct ProbeCase {
  std::string what;
  std::vector<std::pair<std::string, Bytes>> files;
  std::optional<ArchiveKind> found;  // none: the run ends without patching
  double delta = 0;
  std::string output;
  ErrorCode fatal = 0;  // the run ends with this report instead
};

TEST(Probe, TableOfArchives) {
  const Bytes doom = archive({"PLAYPAL", "PLAYB1", "PLAYA1"}, 100);
  const double atDoom = 12 + 100 + 8 - kReferenceAnchor;
  const std::string foundInDoom = "Bitmap PLAYA1 found in Doom.Wad\r\n";
  const ProbeCase cases[] = {
      {"no archive", {}, std::nullopt, 0, "Cannot find Doom.Wad or Doom2.Wad\r\n\r\n"},
      {"PLAYA1 in doom.wad", {{"doom.wad", doom}}, ArchiveKind::DoomWad, atDoom, foundInDoom},
      {"PLAYA1 in doom2.wad",
       {{"doom2.wad", archive({"PLAYA1"})}},
       ArchiveKind::Doom2Wad,
       12 - kReferenceAnchor,
       "Bitmap PLAYA1 found in Doom2.Wad\r\n"},
      {"names in capitals", {{"DOOM.WAD", doom}}, ArchiveKind::DoomWad, atDoom, foundInDoom},
      {"doom.wad before doom2.wad",
       {{"doom.wad", doom}, {"doom2.wad", archive({"PLAYA1"})}},
       ArchiveKind::DoomWad,
       atDoom,
       foundInDoom},
      {"doom.wad without PLAYA1, whatever doom2.wad holds",
       {{"doom.wad", archive({"PLAYB1", "PLAYA2"})}, {"doom2.wad", archive({"PLAYA1"})}},
       std::nullopt,
       0,
       kNotInDoom},
      {"the first of two PLAYA1",
       {{"doom.wad", archive({"PLAYA1", "PLAYA1"})}},
       ArchiveKind::DoomWad,
       12 - kReferenceAnchor,
       foundInDoom},
      {"PLAYA1 as the last counted entry",
       {{"doom.wad", withCount(doom, 3)}},
       ArchiveKind::DoomWad,
       atDoom,
       foundInDoom},
      {"PLAYA1 one past the count",
       {{"doom.wad", withCount(doom, 2)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a count of none", {{"doom.wad", withCount(doom, 0)}}, std::nullopt, 0, kNotInDoom},
      {"a negative count", {{"doom.wad", withCount(doom, -3)}}, std::nullopt, 0, kNotInDoom},
      {"a count past the file's end: the walk ends there",
       {{"doom.wad", withCount(archive({"PLAYB1"}), 2147483647)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a directory past the file's end",
       {{"doom.wad", withDirectoryAt(doom, 1 << 30)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a directory offset that gives no position",
       {{"doom.wad", withDirectoryAt(doom, 2147483647)}},
       std::nullopt,
       0,
       "",
       errors::kBadRecordNumber},
  };
  CapturedConsole console;
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    const std::string before = console.output();
    SpriteAnchor anchor;
    const std::optional<RunEnded> end = testing::endOf([&] { anchor = probeArchive(); });
    if (c.fatal != 0) {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, ExitStatus::Fatal);
      EXPECT_EQ(end->code, c.fatal);
      continue;
    }
    EXPECT_EQ(console.output().substr(before.size()), c.output);
    if (c.found) {
      EXPECT_FALSE(end.has_value());
      EXPECT_EQ(anchor.archive, *c.found);
      EXPECT_EQ(anchor.delta, c.delta);
    } else {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, ExitStatus::NotPatched);
    }
  }
}

}  // namespace
}  // namespace huevox
