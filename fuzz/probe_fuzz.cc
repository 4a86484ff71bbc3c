// The archive probe over arbitrary archive bytes, written as "doom.wad" in a
// scratch folder. Its end is compared with a model of the probe's rule read
// from the bytes in memory: the lump count and the directory offset from the
// header, then the directory's 16-byte entries (zeros past the end of the
// file) until "PLAYA1" or a short read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "archive/probe.h"
#include "fuzz_support.h"
#include "platform/test_system.h"

using namespace huevox;
using huevox::fuzzing::endOf;

namespace {

std::int32_t field32(const std::uint8_t* data, std::size_t size, std::int64_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) {
    const std::int64_t p = at + i;
    v = v << 8 | (p >= 0 && p < static_cast<std::int64_t>(size) ? data[p] : 0u);
  }
  return static_cast<std::int32_t>(v);
}

struct Expected {
  bool fatal = false;
  ErrorCode code = 0;
  bool found = false;
  double delta = 0.0;
};

Expected model(const std::uint8_t* data, std::size_t size) {
  Expected e;
  const std::int32_t count = field32(data, size, 4);
  const std::int32_t directory = field32(data, size, 8);
  // The 1-based position of the directory is a 32-bit sum.
  const auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(directory) + 1u);
  if (position < 1) {
    e.fatal = true;
    e.code = errors::kBadRecordNumber;
    return e;
  }
  for (std::int64_t entry = 0; entry < count; ++entry) {
    const std::int64_t at = static_cast<std::int64_t>(position) - 1 + 16 * entry;
    unsigned char record[16] = {};
    bool whole = true;
    for (int i = 0; i < 16; ++i) {
      if (at + i < static_cast<std::int64_t>(size)) {
        record[i] = data[at + i];
      } else {
        whole = false;
      }
    }
    if (std::memcmp(record + 8, "PLAYA1", 6) == 0) {
      e.found = true;
      e.delta = static_cast<double>(field32(record, 16, 0)) - kReferenceAnchor;
      return e;
    }
    if (!whole) break;
  }
  return e;
}

std::filesystem::path g_home;
std::filesystem::path g_folder;

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The probe looks in the current folder; libFuzzer's own paths are
  // relative to the folder it started in, so the scratch folder is current
  // only while the probe runs.
  if (g_folder.empty()) {
    g_home = std::filesystem::current_path();
    g_folder = huevox::platform::for_tests::makeTemporaryFolder("huevox2-probe-fuzz-");
    std::atexit(removeFolder);
    huevox::fuzzing::startQuietConsole();
  }
  std::error_code moved;
  std::filesystem::current_path(g_folder, moved);
  FUZZ_CHECK(!moved);
  {
    std::ofstream out("doom.wad", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good());
  }

  SpriteAnchor anchor;
  auto end = endOf([&] { anchor = probeArchive(); });
  const Expected expected = model(data, size);
  if (expected.found) {
    FUZZ_CHECK(!end, "ended with %04X", end ? end->code : 0);
    FUZZ_CHECK(anchor.archive == ArchiveKind::DoomWad);
    FUZZ_CHECK(anchor.delta == expected.delta, "delta %.1f, model %.1f", anchor.delta,
               expected.delta);
  } else if (expected.fatal) {
    FUZZ_CHECK(end && end->status == ExitStatus::Fatal && end->code == expected.code);
  } else {
    FUZZ_CHECK(end && end->status == ExitStatus::NotPatched && end->code == 0,
               "status %d code %04X", end ? static_cast<int>(end->status) : -1,
               end ? end->code : 0);
  }
  // The probe reads only; nothing else may appear beside the archive.
  FUZZ_CHECK(!std::filesystem::exists("doom2.wad") && !std::filesystem::exists("play.dat"));
  std::filesystem::current_path(g_home, moved);
  FUZZ_CHECK(!moved);
  return 0;
}
