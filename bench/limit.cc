// huevox2-bench: the pieces of the pass benchmark that are not the program.
//
//   huevox2-bench maps ARCHIVE SMALL LARGE COUNT
//     writes SMALL, the full player-sprite map of ARCHIVE (one record per
//     pixel byte, its colour as the base index, index 255 left out), and
//     LARGE, COUNT records that visit the same pixels over and over.
//   huevox2-bench limit ARCHIVE MAP COVERAGE PRIMARY SECONDARY
//     the least a camouflage pass has to do: both files mapped, one table
//     look-up and one store per record, then the same syncs as
//     the program. The benchmark's yardstick.
//   huevox2-bench plan COVERAGE PRIMARY SECONDARY FILE
//     writes to FILE the program's recolouring plan for that camouflage
//     run: the byte of each base index at turn 0, then at turn 1 (512
//     bytes), which the plain C loop of bare.c stores.
//   huevox2-bench plan R FILE
//     the same for the run 'huevox2 R', the reset.
//   huevox2-bench time COMMAND [ARGUMENT...]
//     runs COMMAND with standard input from /dev/null and output to
//     /dev/null and prints its wall time in seconds, its peak memory in KiB
//     and its CPU time (user and system) in seconds. A small launcher: a
//     child's peak memory counts what it inherited before exec, so a large
//     parent would hide the child's own figure.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "archive/anchor.h"
#include "archive/sprites.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "recolour/coverage.h"
#include "recolour/recolour_plan.h"
#include "recolour/run_settings.h"

namespace {

namespace platform = huevox::platform;

[[noreturn]] void die(const std::string& what, const platform::FileStatus& status) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), platform::fileErrorText(status).c_str());
  std::exit(1);
}

struct Mapped {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  platform::FileHandle file;
  platform::Mapping mapping;
};

Mapped mapFile(const char* name, bool writable) {
  Mapped m;
  const platform::OpenResult opened = platform::openExisting(name, writable);
  if (!opened.status.ok()) die(name, opened.status);
  m.file = opened.handle;
  std::int64_t size = 0;
  if (const platform::FileStatus sized = platform::sizeOf(m.file, &size); !sized.ok()) {
    die(name, sized);
  }
  m.size = static_cast<std::size_t>(size);
  if (const platform::FileStatus mapped =
          platform::mapShared(m.file, 0, m.size, writable, &m.mapping);
      !mapped.ok()) {
    die(name, mapped);
  }
  m.data = m.mapping.data;
  return m;
}

std::int64_t deltaOf(const Mapped& archive) {
  const auto anchor = huevox::findAnchorOffset(huevox::readDirectory({archive.data, archive.size}));
  if (!anchor) {
    std::fprintf(stderr, "no PLAYA1\n");
    std::exit(1);
  }
  return huevox::anchorDelta(*anchor);
}

void putRecord(std::vector<unsigned char>& out, std::int64_t position, int storedColor) {
  const auto p = static_cast<std::uint32_t>(position);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(p >> (8 * i)));
  out.push_back(static_cast<unsigned char>(storedColor));
}

void writeFile(const char* name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::perror(name);
    std::exit(1);
  }
}

int makeMaps(const char* archiveName, const char* smallName, const char* largeName, long count) {
  const Mapped archive = mapFile(archiveName, false);
  const std::int64_t delta = deltaOf(archive);
  std::vector<unsigned char> small;
  for (const huevox::PlayerSprite& sprite :
       huevox::findPlayerSprites({archive.data, archive.size})) {
    if (sprite.sharesData) continue;
    for (const huevox::SpritePost& post : sprite.posts) {
      for (std::int64_t at = post.pixelOffset; at < post.pixelOffset + post.length; ++at) {
        const int index = archive.data[at];
        if (index == 255) continue;
        putRecord(small, at + 1 - delta, index + 1);
      }
    }
  }
  const std::size_t records = small.size() / 5;
  if (records == 0) {
    std::fprintf(stderr, "no player sprite pixels\n");
    return 1;
  }
  std::vector<unsigned char> large;
  large.reserve(static_cast<std::size_t>(count) * 5);
  for (long i = 0; i < count; ++i) {
    const auto* r = small.data() + (static_cast<std::size_t>(i) % records) * 5;
    large.insert(large.end(), r, r + 5);
  }
  writeFile(smallName, small);
  writeFile(largeName, large);
  std::printf("%zu %lld\n", records, static_cast<long long>(delta));
  return 0;
}

// The plan of a camouflage run with these colours, as the program makes it.
huevox::RecolourPlan recolouring(char coverage, double primary, double secondary) {
  huevox::RunSettings settings;
  settings.camouflage = true;
  // A letter that names no coverage means the whole body.
  if (const huevox::CoverageRule* rule = huevox::coverageOfLetter(coverage)) {
    settings.coverage = rule->value;
  }
  settings.primaryColor = static_cast<float>(primary);
  settings.secondaryColor = static_cast<float>(secondary);
  huevox::RecolourPlan plan = huevox::planFromSettings(settings);
  if (plan.failure[0] != 0 || plan.failure[1] != 0) {
    std::fprintf(stderr, "a colour out of range\n");
    std::exit(2);
  }
  return plan;
}

// The plan of the reset, as the command line 'R' makes it.
huevox::RecolourPlan resetting() {
  huevox::RunSettings settings;
  settings.reset = true;
  settings.coverage = huevox::Coverage::All;
  return huevox::planFromSettings(settings);
}

// One table look-up and one store per record; false at a record that lands
// outside the archive or stores colour 0.
bool storeRecords(const huevox::RecolourPlan& plan, Mapped& archive, const Mapped& map,
                  std::int64_t delta) {
  const auto size = static_cast<std::int64_t>(archive.size);
  unsigned turn = 0;
  const std::size_t records = map.size / 5;
  for (std::size_t i = 0; i < records; ++i) {
    const unsigned char* r = map.data + i * 5;
    std::int32_t position;
    std::memcpy(&position, r, 4);  // little-endian host
    if (position <= 0) continue;
    const std::int64_t at = position + delta - 1;
    if (at < 0 || at >= size || r[4] == 0) return false;
    archive.data[at] = plan.bytes[turn][r[4] - 1u];
    turn ^= 1u;
  }
  return true;
}

int limitLoop(const char* archiveName, const char* mapName, const huevox::RecolourPlan& plan) {
  Mapped archive = mapFile(archiveName, true);
  const Mapped map = mapFile(mapName, false);
  if (!storeRecords(plan, archive, map, deltaOf(archive))) return 1;
  if (const platform::FileStatus synced = platform::syncMapping(archive.mapping); !synced.ok()) {
    die("msync", synced);
  }
  if (const platform::FileStatus synced = platform::syncToDisk(archive.file); !synced.ok()) {
    die("fsync", synced);
  }
  return 0;
}

int writePlan(const huevox::RecolourPlan& plan, const char* name) {
  std::vector<unsigned char> bytes;
  for (const auto& turn : plan.bytes) bytes.insert(bytes.end(), turn.begin(), turn.end());
  writeFile(name, bytes);
  return 0;
}

int timeCommand(char** command) {
  std::vector<std::string> words;
  for (char** word = command; *word != nullptr; ++word) words.emplace_back(*word);
  const auto start = std::chrono::steady_clock::now();
  const platform::MeasuredRun run = platform::runMeasured(words);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!run.failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", command[0], run.failure.c_str());
    return 1;
  }
  if (!run.exited) {
    std::fprintf(stderr, "%s ended by signal %d\n", command[0], run.signal);
    return 1;
  }
  if (run.exitStatus != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", command[0], run.exitStatus);
    return 1;
  }
  std::printf("%.6f %lld %.6f\n", elapsed.count(), static_cast<long long>(run.peakMemoryKiB),
              run.processorSeconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "maps") == 0) {
    return makeMaps(argv[2], argv[3], argv[4], std::atol(argv[5]));
  }
  if (argc == 7 && std::strcmp(argv[1], "limit") == 0) {
    return limitLoop(argv[2], argv[3],
                     recolouring(argv[4][0], std::atof(argv[5]), std::atof(argv[6])));
  }
  if (argc == 6 && std::strcmp(argv[1], "plan") == 0) {
    return writePlan(recolouring(argv[2][0], std::atof(argv[3]), std::atof(argv[4])), argv[5]);
  }
  if (argc == 4 && std::strcmp(argv[1], "plan") == 0 && std::strcmp(argv[2], "R") == 0) {
    return writePlan(resetting(), argv[3]);
  }
  if (argc >= 3 && std::strcmp(argv[1], "time") == 0) return timeCommand(argv + 2);
  const std::string letters = huevox::coverageLetters("|", "|");
  std::fprintf(stderr,
               "usage: huevox2-bench maps ARCHIVE SMALL LARGE COUNT\n"
               "       huevox2-bench limit ARCHIVE MAP %s PRIMARY SECONDARY\n"
               "       huevox2-bench plan %s PRIMARY SECONDARY FILE\n"
               "       huevox2-bench plan R FILE\n"
               "       huevox2-bench time COMMAND [ARGUMENT...]\n",
               letters.c_str(), letters.c_str());
  return 2;
}
