#include "archive/anchor.h"

namespace huevox {

std::optional<std::int64_t> findAnchorOffset(const std::vector<WadLump>& lumps) {
  for (const WadLump& lump : lumps) {
    if (namesAnchor(lump.name)) return lump.offset;
  }
  return std::nullopt;
}

}  // namespace huevox
