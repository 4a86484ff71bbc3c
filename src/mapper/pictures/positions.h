// Where each frame of a sheet is, as a file beside the picture: JSON for a
// name that ends in ".json", else tab-separated text with a header line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace huevox::mapper {

struct Position {
  std::string name;          // the sprite ("PLAYA1") or the pose ("turn 1")
  std::optional<int> frame;  // the engine's frame it was cut from, for the in-game sheet
  int x = 0, y = 0;          // top left corner on the sheet
  int width = 0, height = 0;
};

// Whether `name` asks for JSON: it ends in ".json", in any letter case.
bool namesJson(const std::string& name);

// The file's text. Names are written so that no byte of theirs can break
// the form: in JSON, escaped (a byte above 7Fh as the character of that
// number); in the tab-separated text, a control byte or one above 7Fh as '?'.
std::string positionsText(const std::vector<Position>& positions, bool json);

}  // namespace huevox::mapper
