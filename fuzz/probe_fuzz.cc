// The archive probe over arbitrary archive bytes, written as "doom.wad" in a
// scratch folder. Its end is compared with a model of the probe's rule read
// from the bytes in memory: the lump count and the directory offset from the
// header, then the directory's 16-byte entries (zeros past the end of the
// file) until "PLAYA1" or a short read.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/probe.h"
#include "fuzz_support.h"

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

std::string g_folder;

void removeFolder() {
  ::unlink((g_folder + "/doom.wad").c_str());
  ::rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The probe looks in the current folder; libFuzzer's own paths are
  // relative to the folder it started in, so the scratch folder is current
  // only while the probe runs.
  static int home = -1, scratch = -1;
  if (g_folder.empty()) {
    char name[] = "/tmp/huevox2-probe-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    g_folder = name;
    std::atexit(removeFolder);
    home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    scratch = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || scratch < 0) std::abort();
    huevox::fuzzing::startQuietConsole();
  }
  FUZZ_CHECK(::fchdir(scratch) == 0);
  const int fd = ::open("doom.wad", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size));
  ::close(fd);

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
  FUZZ_CHECK(::access("doom2.wad", F_OK) != 0 && ::access("play.dat", F_OK) != 0);
  FUZZ_CHECK(::fchdir(home) == 0);
  return 0;
}
