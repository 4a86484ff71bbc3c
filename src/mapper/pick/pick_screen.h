// The picker's screen as a grid of cells, drawn afresh from the picker's
// state at every key, and the bytes that bring the terminal from the grid
// it shows to the next one: only the cells that changed, in 24-bit colour
// or in the nearest of the terminal's 256 colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapper/pick/marine_frames.h"
#include "mapper/pick/picker.h"
#include "mapper/pictures/sprite_sheet.h"

namespace huevox::mapper {

// A colour as 0xRRGGBB, or the terminal's own.
inline constexpr std::uint32_t kOwnColour = 0xFFFFFFFFu;

struct Cell {
  char32_t glyph = U' ';
  std::uint32_t foreground = kOwnColour;
  std::uint32_t background = kOwnColour;
  bool operator==(const Cell&) const = default;
};

class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 0-based.
  Cell& at(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  // UTF-8 `text` from (row, column), cut at `width` cells or the grid's edge.
  void write(int row, int column, std::string_view text, int width,
             std::uint32_t foreground = kOwnColour, std::uint32_t background = kOwnColour);
  // The row's text, trailing blanks kept (for the tests).
  std::string rowText(int row) const;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
};

// What the screen shows besides the picker's own state.
struct PickScene {
  const Picker* picker = nullptr;
  const MarineFrames* marine = nullptr;
  const Palette* palette = nullptr;
  const RecolourPlan* plan = nullptr;  // of picker->choice()
  std::string archive;                 // its name, for the title
  std::string command;                 // the paint command line that does the same
  std::vector<std::string> warnings;   // paint's, for this choice
};

struct PickSize {
  int rows = 0;
  int columns = 0;
};

// The smallest screen that shows the marine at half its size with all the
// rest, decided in each direction: the columns of the marine and the
// panel, and the rows that they, a note, the command and the keys take
// where the screen is `columns` wide (the keys wrap on a narrower one).
PickSize smallestPickScreen(const MarineFrames& marine, int columns = 0);
bool fitsPickScreen(const MarineFrames& marine, PickSize size);
// "pick needs 67 columns and 20 rows (18 rows at 200 columns)", for a
// screen of `size`.
std::string pickScreenNeeds(const MarineFrames& marine, PickSize size);

// The whole screen at `size` (one that fitsPickScreen).
CellGrid drawPickScreen(const PickScene& scene, PickSize size);

// The line of one screen that asks for a larger window.
CellGrid drawTooSmallScreen(PickSize size, const MarineFrames& marine);

enum class ColourDepth { Full, Of256 };

// The bytes that turn the terminal's `shown` cells into `wanted`: the cells
// that differ, each run of them after one cursor move. A `shown` of another
// size stands for a screen in an unknown state: it is erased and every cell
// that is not blank in the terminal's own colours is drawn. Bytes that draw
// anything end in the terminal's own colours again (ESC [ 0 m).
std::string screenUpdate(const CellGrid& shown, const CellGrid& wanted, ColourDepth depth);

}  // namespace huevox::mapper
