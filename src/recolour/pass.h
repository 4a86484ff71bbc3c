// The recolouring pass: every pixel that the map names gets one byte, its
// base index or the new colour, by the coverage the user chose. The whole
// map is checked against the archive before the first byte is written.
#pragma once

#include "archive/probe.h"
#include "driver/run_settings.h"

namespace huevox {

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor);

// Whether base index `base` gets the new colour (true) or its own (false).
bool takesNewColor(const RunSettings& settings, int base);

}  // namespace huevox
