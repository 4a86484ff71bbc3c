// The sprite reading and the pass's check over arbitrary archive and map
// bytes. The input is a 13-byte head (settings, the shift, the archive's
// length), the archive, then the map. What the sprite reading finds must lie
// inside its lump; the pixel set must be exactly the bytes of the posts and
// their padding; the check's verdict must be the one a plain walk over the
// records gives; and a map that passes the check targets only pixel bytes
// inside the file, each noted with the byte that the plan gives its record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <span>
#include <vector>

#include "archive/sprites.h"
#include "fuzz_support.h"
#include "recolour/coverage.h"
#include "recolour/pass.h"
#include "recolour/pixel_map.h"
#include "record_blocks.h"

using namespace huevox;
using huevox::fuzzing::endOf;

namespace {

constexpr std::size_t kHead = 13;

std::int32_t le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Half of a 16-bit number, rounded to nearest with a tie to the even one.
int halfRounded(int k) {
  int r = k >= 0 ? k / 2 : -((-k + 1) / 2);  // floor(k / 2)
  if (k % 2 != 0 && r % 2 != 0) ++r;
  return r;
}

struct Verdict {
  ErrorCode failure = 0;
  std::optional<MapMisfit> misfit;
};

// The check's rule, record by record, with the colours converted at every
// turn.
Verdict modelCheck(const RunSettings& settings, int primaryHalves, int secondaryHalves,
                   std::int64_t delta, const std::set<std::int64_t>& pixels,
                   const std::vector<unsigned char>& records) {
  Verdict v;
  std::uint64_t pixelRecords = 0;
  for (std::size_t i = 0; i * kRecordSize < records.size(); ++i) {
    const PixelMapRecord r = decodeRecord(records.data() + i * kRecordSize);
    if (r.position <= 0) continue;
    const std::int64_t target = static_cast<std::int64_t>(r.position) + delta;
    if (target < INT32_MIN || target > INT32_MAX) return {errors::kOverflow, {}};
    if (r.storedColor == 0) return {errors::kIllegalFunctionCall, {}};
    int code = settings.color;
    if (settings.camouflage) {
      code = halfRounded(pixelRecords % 2 == 0 ? secondaryHalves : primaryHalves);
    }
    if (code < 0 || code > 255) return {errors::kIllegalFunctionCall, {}};
    ++pixelRecords;
    if (target < 1) return {errors::kBadRecordNumber, {}};
    if (!pixels.count(target - 1)) {
      v.misfit = MapMisfit{i + 1, target};
      return v;
    }
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  huevox::fuzzing::startQuietConsoleOnce();
  if (size < kHead) return 0;

  RunSettings settings;
  settings.coverage = kCoverages[data[0] % kCoverages.size()].value;
  settings.camouflage = (data[0] & 4) != 0;
  settings.reset = (data[0] & 8) != 0;
  settings.color = le16(data + 1);
  if (data[0] & 16) settings.color = static_cast<std::int16_t>(settings.color & 0xFF);
  const int primaryHalves = le16(data + 3);
  const int secondaryHalves = le16(data + 5);
  settings.primaryColor = static_cast<float>(primaryHalves) / 2.0f;
  settings.secondaryColor = static_cast<float>(secondaryHalves) / 2.0f;
  const std::int64_t delta = le32(data + 7);
  const std::size_t archiveSize = std::min<std::size_t>(data[11] | data[12] << 8, size - kHead);
  const std::span<const unsigned char> archive(data + kHead, archiveSize);
  const std::span<const unsigned char> map(data + kHead + archiveSize, size - kHead - archiveSize);
  const auto fileSize = static_cast<std::int64_t>(archiveSize);

  // The sprites and their posts lie inside their lumps, past the offsets.
  const std::vector<PlayerSprite> sprites = findPlayerSprites(archive);
  std::set<std::int64_t> model;
  for (const PlayerSprite& s : sprites) {
    FUZZ_CHECK(isPlayerSpriteName(s.name));
    FUZZ_CHECK(s.offset >= 0 && s.size > 0 && s.offset + s.size <= fileSize);
    FUZZ_CHECK(s.width >= 1 && s.height >= 1);
    std::int64_t previous = -1;
    for (const SpritePost& p : s.posts) {
      FUZZ_CHECK(p.length >= 1 && p.column >= 0 && p.column < s.width);
      FUZZ_CHECK(p.pixelOffset - 1 >= s.offset + 8 + 4 * static_cast<std::int64_t>(s.width));
      FUZZ_CHECK(p.pixelOffset + p.length < s.offset + s.size);
      // In file order; a column that starts inside another one's posts
      // shares them, so a post may come twice.
      FUZZ_CHECK(p.pixelOffset >= previous);
      previous = p.pixelOffset;
      for (std::int64_t at = p.pixelOffset - 1; at <= p.pixelOffset + p.length; ++at) {
        model.insert(at);
      }
    }
  }
  const SpritePixelSet pixels(sprites);
  if (!model.empty()) {
    for (std::int64_t at = *model.begin() - 70; at <= *model.rbegin() + 70; ++at) {
      FUZZ_CHECK(pixels.contains(at) == (model.count(at) != 0), "offset %lld", (long long)at);
    }
  }
  FUZZ_CHECK(!pixels.contains(-1) && !pixels.contains(fileSize) &&
             !pixels.contains(std::numeric_limits<std::int64_t>::max()) &&
             !pixels.contains(std::numeric_limits<std::int64_t>::min()));

  // The map's records as the stream gives them: the whole ones, then one
  // made of what is left, zero-filled; handed out in two blocks.
  std::vector<unsigned char> records(map.begin(), map.end());
  records.resize((map.size() / kRecordSize + 1) * kRecordSize, 0);
  const std::size_t count = records.size() / kRecordSize;
  const auto nextBlock = huevox::testing::twoBlocks(records, data[0] % (count + 1));

  const RecolourPlan plan = planFromSettings(settings);
  WriteCheck checked;
  // The walk starts from the archive's bytes over the set's span.
  const auto first = static_cast<std::size_t>(std::min<std::int64_t>(pixels.first(), fileSize));
  const std::size_t spanned = std::min<std::size_t>(pixels.bits().span, archiveSize - first);
  StoredBytes original(archive.begin() + static_cast<std::ptrdiff_t>(first),
                       archive.begin() + static_cast<std::ptrdiff_t>(first + spanned));
  auto end = endOf([&] { checked = checkBeforeWriting(plan, delta, pixels, original, nextBlock); });
  const Verdict expected =
      modelCheck(settings, primaryHalves, secondaryHalves, delta, model, records);
  FUZZ_CHECK((end ? end->code : 0) == expected.failure, "program %04X, model %04X",
             end ? end->code : 0, expected.failure);
  if (end) return 0;
  FUZZ_CHECK(checked.misfit.has_value() == expected.misfit.has_value());
  if (checked.misfit) {
    FUZZ_CHECK(checked.misfit->record == expected.misfit->record &&
                   checked.misfit->target == expected.misfit->target,
               "misfit record %llu, model %llu", (unsigned long long)checked.misfit->record,
               (unsigned long long)expected.misfit->record);
    return 0;
  }
  // Passed: every write would land on a pixel byte inside the file, and
  // the walk noted for each byte the plan's byte of the last record to
  // target it, at that record's turn.
  StoredBytes stored = original;
  stored.resize(static_cast<std::size_t>(pixels.bits().span));
  std::size_t turn = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PixelMapRecord r = decodeRecord(records.data() + i * kRecordSize);
    if (r.position <= 0) continue;
    const std::int64_t at = r.position + delta - 1;
    FUZZ_CHECK(at >= 0 && at < fileSize && model.count(at) && r.storedColor != 0);
    stored[static_cast<std::size_t>(at - pixels.first())] = plan.bytes[turn][r.storedColor - 1u];
    turn ^= 1;
  }
  FUZZ_CHECK(checked.stored == stored);
  return 0;
}
