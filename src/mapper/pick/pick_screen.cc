#include "mapper/pick/pick_screen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "mapper/pick/pick_colour.h"
#include "recolour/coverage.h"

namespace huevox::mapper {
namespace {

// The panel of words and colours on the right; the marine takes the rest.
constexpr int kPanelWidth = 38;
constexpr int kGap = 1;
// The bases that share a row of the grid of what each becomes, after the
// row's label.
constexpr int kLabelWidth = 4;
constexpr int kGridColumns = kPanelWidth - kLabelWidth;

// The key groups of the keys line, parted by two blanks (where it wraps).
constexpr const char* kKeyGroups[] = {"\u2190\u2192 hue", "\u2191\u2193 light",
                                      "+- saturation",    "Shift or < > finer",
                                      "n N named",        "# type",
                                      "Tab 2nd colour",   "Backspace drop it",
                                      "c coverage",       "o original",
                                      ", . turn",         "t turning",
                                      "w walk",           "f fire",
                                      "Enter paint",      "Esc q quit"};
constexpr const char* kTypingKeys =
    "#RRGGBB, RRGGBB or a name  Enter takes it  Esc leaves it  \u2190\u2192 Home End Del edit";

// The panel's rows: the title, what is shown, the two colours, the
// numbers and the bars of the active one, the coverage, a blank, the
// heading and the suit's three rows of what its shades become (the base,
// the first colour, the second), the two rows that say the marine is
// shown smaller, and the frame's line.
constexpr int kPanelRows = 9 + 3 + 2 + 1;
// Where the bars of hue, saturation and lightness stand, and their width.
constexpr int kBarWidth = 9;

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0xFFD700;

std::uint32_t packed(const Rgb& rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 |
         rgb[2];
}

Rgb unpacked(std::uint32_t colour) {
  return {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
          static_cast<unsigned char>(colour)};
}

std::vector<char32_t> decoded(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    characters.push_back(lead >= 0x80 && lead < 0xC0 ? U'?' : c);
    i += static_cast<std::size_t>(length);
  }
  return characters;
}

void appendUtf8(std::string& bytes, char32_t c) {
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `groups` in lines of at most `width` cells, parted by two blanks.
std::vector<std::string> wrapped(const std::vector<std::string>& groups, int width) {
  std::vector<std::string> lines(1);
  int used = 0;
  for (const std::string& group : groups) {
    const int length = static_cast<int>(decoded(group).size());
    if (used > 0 && used + 2 + length > width) {
      lines.emplace_back();
      used = 0;
    }
    if (used > 0) lines.back() += "  ";
    lines.back() += group;
    used += (used > 0 ? 2 : 0) + length;
  }
  return lines;
}

// A text in lines of at most `width` cells, broken at blanks.
std::vector<std::string> wrappedWords(const std::string& text, int width) {
  std::vector<std::string> words;
  for (const std::string& word : wordsOf(text)) words.push_back(word);
  std::vector<std::string> lines(1);
  for (const std::string& word : words) {
    const std::size_t length = decoded(word).size();
    if (!lines.back().empty() &&
        decoded(lines.back()).size() + 1 + length > static_cast<std::size_t>(width)) {
      lines.emplace_back();
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

// The plan that leaves every pixel its base colour: the original colours.
const RecolourPlan& originalPlan() {
  static const RecolourPlan plan = [] {
    RecolourPlan identity;
    for (auto& turn : identity.bytes) {
      for (std::size_t base = 0; base < turn.size(); ++base) {
        turn[base] = static_cast<unsigned char>(base);
      }
    }
    return identity;
  }();
  return plan;
}

std::vector<std::string> keyLines(int width) {
  return wrapped(std::vector<std::string>(std::begin(kKeyGroups), std::end(kKeyGroups)), width);
}

int marineRowsAtHalf(const MarineFrames& marine) {
  // Half the box's pixel rows, two to a cell.
  return (marine.boxHeight() / 2 + 1) / 2;
}

}  // namespace

void CellGrid::write(int row, int column, std::string_view text, int width,
                     std::uint32_t foreground, std::uint32_t background) {
  if (row < 0 || row >= rows_) return;
  const int end = std::min(columns_, column + width);
  for (char32_t c : decoded(text)) {
    if (column >= end) break;
    if (column >= 0)
      at(row, column) = Cell{c < 0x20 || c == 0x7F ? U'?' : c, foreground, background};
    ++column;
  }
}

std::string CellGrid::rowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) appendUtf8(text, at(row, column).glyph);
  return text;
}

PickSize smallestPickScreen(const MarineFrames& marine, int columns) {
  const int marineColumns = (marine.boxWidth() + 1) / 2;
  const int width = marineColumns + kGap + kPanelWidth;
  // The marine at half its size beside the panel, a row for a note, the
  // command's line and the keys' lines at the width there is.
  const int keys = static_cast<int>(keyLines(std::max(width, columns)).size());
  return {std::max(marineRowsAtHalf(marine), kPanelRows) + 1 + 1 + keys, width};
}

bool fitsPickScreen(const MarineFrames& marine, PickSize size) {
  const PickSize smallest = smallestPickScreen(marine, size.columns);
  return size.columns >= smallest.columns && size.rows >= smallest.rows;
}

std::string pickScreenNeeds(const MarineFrames& marine, PickSize size) {
  const PickSize smallest = smallestPickScreen(marine, size.columns);
  const PickSize narrowest = smallestPickScreen(marine, smallest.columns);
  std::string needs = "pick needs " + std::to_string(smallest.columns) + " columns and " +
                      std::to_string(narrowest.rows) + " rows";
  if (size.columns > smallest.columns && smallest.rows != narrowest.rows) {
    needs += " (" + std::to_string(smallest.rows) + " rows at " + std::to_string(size.columns) +
             " columns)";
  }
  return needs;
}

namespace {

// The share of the pixels that the map names in `frame` that take turn 1.
double shareOfTurnOne(const PaintableFrame& frame) {
  std::size_t named = 0, ones = 0;
  for (const signed char turn : frame.turn) {
    named += turn >= 0 ? 1 : 0;
    ones += turn == 1 ? 1 : 0;
  }
  return named == 0 ? 0.5 : static_cast<double>(ones) / static_cast<double>(named);
}

// A 4 x 4 ordered dither's threshold at (x, y), from 1/32 to 31/32.
double ditherThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kBayer[y & 3][x & 3] * 2 + 1) / 32.0;
}

// The marine in `rows` by `columns` cells from (top, left), as large as
// they allow: the box of its frames scaled alike both ways, each cell two
// pixels of it, one above the other. Scaled down, a cell pixel stands for
// several of the frame's, of which one alone would decide the colour: a
// camouflage's pixel-by-pixel colours would then show in stripes or
// patches of one that the game never shows; so each pixel that the map
// names takes its turn from an even dither, in the share of the turns
// that the frame has. Returns the scale.
double drawMarine(CellGrid& grid, const PickScene& scene, const RecolourPlan& plan, int top,
                  int left, int rows, int columns) {
  const MarineFrames& marine = *scene.marine;
  const double scale =
      std::min(static_cast<double>(columns) / marine.boxWidth(), 2.0 * rows / marine.boxHeight());
  const int width = std::max(1, static_cast<int>(marine.boxWidth() * scale));
  const int height = std::max(1, static_cast<int>(marine.boxHeight() * scale));
  const int x0 = left + (columns - width) / 2;
  const int y0 = top + (rows - (height + 1) / 2) / 2;
  const ShownFrame shown = marine.find(scene.picker->pose(), scene.picker->rotation());
  const PaintableFrame& frame = *shown.frame;
  const int frameLeft = marine.leftInBox(shown), frameTop = marine.topInBox(shown);
  const bool dithered = scale < 1 && plan.bytes[0] != plan.bytes[1];
  const double turnOneShare = dithered ? shareOfTurnOne(frame) : 0;
  const auto colourAt = [&](int x, int y) -> std::uint32_t {
    if (y >= height) return kOwnColour;
    int fx = x * marine.boxWidth() / width - frameLeft;
    const int fy = y * marine.boxHeight() / height - frameTop;
    if (fx < 0 || fx >= frame.width || fy < 0 || fy >= frame.height) return kOwnColour;
    if (shown.mirrored) fx = frame.width - 1 - fx;
    int byte = frame.byteAt(fx, fy, plan);
    const auto at = static_cast<std::size_t>(fy * frame.width + fx);
    if (dithered && byte >= 0 && frame.turn[at] >= 0) {
      const int turn = ditherThreshold(x, y) < turnOneShare ? 1 : 0;
      byte = plan.bytes[static_cast<std::size_t>(turn)][frame.base[at]];
    }
    return byte < 0 ? kOwnColour : packed((*scene.palette)[static_cast<std::size_t>(byte)]);
  };
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t upper = colourAt(x, y), lower = colourAt(x, y + 1);
      Cell& cell = grid.at(y0 + y / 2, x0 + x);
      if (upper == kOwnColour && lower == kOwnColour) continue;
      if (upper == kOwnColour) {
        cell = Cell{U'\u2584', lower, kOwnColour};
      } else {
        cell = Cell{U'\u2580', upper, lower};
      }
    }
  }
  return scale;
}

std::string percent(double value) {
  return std::to_string(static_cast<int>(std::lround(value * 100))) + "%";
}

// "> 1st  ██ red": a colour of the picker, marked where the keys turn it.
void drawColourLine(CellGrid& grid, int row, int column, const Picker& picker, int which) {
  const char* name = which == 0 ? "1st" : "2nd";
  const std::string mark = picker.active() == which ? "> " : "  ";
  grid.write(row, column, mark + name, kPanelWidth,
             picker.active() == which ? kYellow : kOwnColour);
  if (which == 1 && !picker.hasSecond()) {
    grid.write(row, column + 7, "none (Tab adds one)", kPanelWidth - 7);
    return;
  }
  const PickerColour& colour = picker.colour(which);
  grid.write(row, column + 7, "\u2588\u2588", 2, packed(colour.paint.rgb));
  std::string label = colour.paint.label;
  if (label[0] != '#') label += "  " + hexText(colour.paint.rgb);
  grid.write(row, column + 10, label, kPanelWidth - 10);
}

// Each base colour that the coverage recolours over what it becomes: for
// the suit, two cells per shade and a row each; for the wider coverages,
// one cell per base, its upper half the base and its lower the new colour.
int drawBecomes(CellGrid& grid, int row, int column, const PickScene& scene, int lastRow) {
  const PaintChoice choice = scene.picker->choice();
  const Palette& palette = *scene.palette;
  std::vector<int> bases;
  for (int base = 0; base < 256; ++base) {
    if (paintRecolours(choice.coverage, base)) bases.push_back(base);
  }
  const auto colour = [&](int index) { return packed(palette[static_cast<std::size_t>(index)]); };
  const int turns = choice.second ? 2 : 1;
  if (bases.size() * 2 <= static_cast<std::size_t>(kGridColumns)) {
    const char* labels[] = {"was", "1st", "2nd"};
    for (int line = 0; line <= turns && row <= lastRow; ++line, ++row) {
      grid.write(row, column, labels[line], kLabelWidth);
      for (std::size_t i = 0; i < bases.size(); ++i) {
        const int base = bases[i];
        // Turn 1 is the first colour's, turn 0 the second's.
        const int shown =
            line == 0 ? base : scene.plan->bytes[line == 1 ? 1 : 0][static_cast<std::size_t>(base)];
        grid.write(row, column + kLabelWidth + 2 * static_cast<int>(i), "  ", 2, kOwnColour,
                   colour(shown));
      }
    }
    return row;
  }
  for (int turn = 1; turn >= 2 - turns; --turn) {
    const std::size_t perRow = kGridColumns;
    for (std::size_t from = 0; from < bases.size() && row <= lastRow; from += perRow, ++row) {
      if (from == 0) grid.write(row, column, turn == 1 ? "1st" : "2nd", kLabelWidth);
      for (std::size_t i = from; i < std::min(bases.size(), from + perRow); ++i) {
        const auto base = static_cast<std::size_t>(bases[i]);
        grid.at(row, column + kLabelWidth + static_cast<int>(i - from)) =
            Cell{U'\u2580', colour(bases[i]),
                 colour(scene.plan->bytes[static_cast<std::size_t>(turn)][base])};
      }
    }
  }
  return row;
}

// One bar: `colours` from its left end to its right, the cell of `value`
// (0 to 1) marked.
void drawBar(CellGrid& grid, int row, int column, const char* label, double value,
             const std::function<Hsl(double)>& colourAt) {
  grid.write(row, column, label, 1);
  const int marked = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * (kBarWidth - 1)));
  for (int i = 0; i < kBarWidth; ++i) {
    const Hsl hsl = colourAt(static_cast<double>(i) / (kBarWidth - 1));
    const std::uint32_t background = packed(rgbOf(hsl));
    const std::uint32_t mark = hsl.lightness > 0.55 ? kBlack : kWhite;
    grid.at(row, column + 2 + i) =
        i == marked ? Cell{U'\u2503', mark, background} : Cell{U' ', kOwnColour, background};
  }
}

// Where the active colour stands on hue, saturation and lightness: three
// short bars, each through the colours that it alone changes.
void drawBars(CellGrid& grid, int row, int column, const Hsl& hsl) {
  constexpr int kStep = kBarWidth + 3;
  drawBar(grid, row, column + 2, "H", hsl.hue / 360, [&](double at) {
    return Hsl{at * 359, std::max(hsl.saturation, 0.5), 0.5};
  });
  drawBar(grid, row, column + 2 + kStep, "S", hsl.saturation, [&](double at) {
    return Hsl{hsl.hue, at, hsl.lightness};
  });
  drawBar(grid, row, column + 2 + 2 * kStep, "L", hsl.lightness, [&](double at) {
    return Hsl{hsl.hue, hsl.saturation, at};
  });
}

void drawPanel(CellGrid& grid, const PickScene& scene, int rows, int column, double scale) {
  const Picker& picker = *scene.picker;
  const PaintChoice choice = picker.choice();
  const CoverageRule& rule = *findCoverage(choice.coverage);
  int row = 0;
  grid.write(row++, column, "huevox2-map pick  " + scene.archive, kPanelWidth, kWhite);
  if (picker.showingOriginal()) {
    grid.write(row, column, "The original colours (o: the choice)", kPanelWidth, kYellow);
  }
  ++row;
  drawColourLine(grid, row++, column, picker, 0);
  drawColourLine(grid, row++, column, picker, 1);
  const Hsl& hsl = picker.colour(picker.active()).hsl;
  grid.write(row++, column,
             "  hue " + std::to_string(static_cast<int>(std::lround(hsl.hue)) % 360) +
                 "  saturation " + percent(hsl.saturation) + "  light " + percent(hsl.lightness),
             kPanelWidth);
  drawBars(grid, row++, column, hsl);
  std::string coverage =
      "  coverage " + std::string(1, rule.letter) + ": " + std::string(rule.name);
  if (rule.low != std::numeric_limits<int>::min()) {
    coverage += (rule.recolourInside ? " " : " but ") + std::to_string(rule.low) + "-" +
                std::to_string(rule.high);
  }
  grid.write(row++, column, coverage, kPanelWidth);
  ++row;
  grid.write(row++, column,
             choice.coverage == Coverage::Suit ? "The suit's shades become:"
                                               : "Each base colour over what it becomes:",
             kPanelWidth);
  row = drawBecomes(grid, row, column, scene, rows - 4);
  if (scale < 0.995) {
    grid.write(rows - 3, column, "shown at " + percent(scale) + ": enlarge the window",
               kPanelWidth);
    grid.write(rows - 2, column, "to see every pixel", kPanelWidth);
  }
  const ShownFrame shown = scene.marine->find(picker.pose(), picker.rotation());
  grid.write(rows - 1, column,
             shown.frame->name + (shown.mirrored ? " mirrored" : "") + ", rotation " +
                 std::to_string(picker.rotation()) + (picker.turning() ? ", turning" : ""),
             kPanelWidth);
}

// paint's warnings (or the complaint of what was typed), as many whole
// ones as `rows` hold; where some are left out, the last row says how
// many.
std::vector<std::string> noteLines(const std::vector<std::string>& notes, int rows, int width) {
  std::vector<std::vector<std::string>> wrappedNotes;
  std::size_t total = 0;
  for (const std::string& note : notes) {
    wrappedNotes.push_back(wrappedWords(note, width));
    total += wrappedNotes.back().size();
  }
  std::vector<std::string> lines;
  if (total <= static_cast<std::size_t>(rows)) {
    for (const auto& note : wrappedNotes) lines.insert(lines.end(), note.begin(), note.end());
    return lines;
  }
  std::size_t shown = 0;
  for (const auto& note : wrappedNotes) {
    if (lines.size() + note.size() + 1 > static_cast<std::size_t>(rows)) break;
    lines.insert(lines.end(), note.begin(), note.end());
    ++shown;
  }
  const std::size_t more = notes.size() - shown;
  const std::string count = std::to_string(more) + (shown > 0 ? " more" : "");
  lines.push_back(count + (more == 1 ? " warning" : " warnings") +
                  " not shown: a larger window shows " + (more == 1 ? "it" : "them") +
                  ", and Enter prints " + (more == 1 ? "it" : "them"));
  return lines;
}

// The # entry on the command's line: its text, the cursor's cell inverted.
void drawTyping(CellGrid& grid, int row, const Picker& picker) {
  const std::string prompt = "#";
  grid.write(row, 0, prompt, grid.columns(), kYellow);
  const int start = static_cast<int>(prompt.size());
  grid.write(row, start, picker.editor().text(), grid.columns() - start);
  const int cursor = start + static_cast<int>(picker.editor().cursor());
  if (cursor < grid.columns()) {
    Cell& cell = grid.at(row, cursor);
    cell.foreground = kBlack;
    cell.background = kWhite;
  }
  grid.write(row, std::min(grid.columns(), start + 18), kTypingKeys, grid.columns() - start - 18);
}

}  // namespace

CellGrid drawPickScreen(const PickScene& scene, PickSize size) {
  CellGrid grid(size.rows, size.columns);
  const Picker& picker = *scene.picker;
  const std::vector<std::string> keys = keyLines(size.columns);
  const std::string complaint = picker.typing() ? picker.complaint() : "";
  const int bottom = static_cast<int>(keys.size()) + 1;
  const int above = std::max(marineRowsAtHalf(*scene.marine), kPanelRows);
  const std::vector<std::string> notes =
      noteLines(complaint.empty() ? scene.warnings : std::vector{complaint},
                std::max(1, size.rows - bottom - above), size.columns);
  const auto noteRows = static_cast<int>(notes.size());
  const int top = size.rows - bottom - noteRows;
  const int panel = size.columns - kPanelWidth;
  const RecolourPlan& plan = picker.showingOriginal() ? originalPlan() : *scene.plan;
  const double scale = drawMarine(grid, scene, plan, 0, 0, top, panel - kGap);
  drawPanel(grid, scene, top, panel, scale);
  for (int i = 0; i < noteRows; ++i) {
    grid.write(top + i, 0, notes[static_cast<std::size_t>(i)], size.columns,
               complaint.empty() ? kYellow : 0xFF6060);
  }
  if (picker.typing()) {
    drawTyping(grid, top + noteRows, picker);
  } else {
    grid.write(top + noteRows, 0, scene.command, size.columns, kWhite);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    grid.write(size.rows - static_cast<int>(keys.size()) + static_cast<int>(i), 0, keys[i],
               size.columns);
  }
  return grid;
}

CellGrid drawTooSmallScreen(PickSize size, const MarineFrames& marine) {
  CellGrid grid(size.rows, size.columns);
  const std::string text = "The window is " + std::to_string(size.columns) + " x " +
                           std::to_string(size.rows) + "; " + pickScreenNeeds(marine, size) +
                           ". Esc or q ends it.";
  const std::vector<std::string> lines = wrappedWords(text, size.columns);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    grid.write(static_cast<int>(i), 0, lines[i], size.columns);
  }
  return grid;
}

namespace {

void appendColour(std::string& bytes, std::uint32_t colour, bool background, ColourDepth depth) {
  if (colour == kOwnColour) {
    bytes += background ? "49" : "39";
    return;
  }
  const Rgb rgb = unpacked(colour);
  bytes += background ? "48;" : "38;";
  if (depth == ColourDepth::Of256) {
    bytes += "5;" + std::to_string(nearestOf256(rgb));
    return;
  }
  bytes +=
      "2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]);
}

// The terminal's cursor and colours, as the bytes so far leave them.
struct Pen {
  int row = -1;
  int column = -1;
  std::uint32_t foreground = kOwnColour;
  std::uint32_t background = kOwnColour;
};

void drawCell(std::string& bytes, Pen& pen, int row, int column, const Cell& cell, int columns,
              ColourDepth depth) {
  if (pen.row != row || pen.column != column) {
    bytes += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  }
  if (cell.foreground != pen.foreground || cell.background != pen.background) {
    bytes += "\x1b[";
    if (cell.foreground != pen.foreground) appendColour(bytes, cell.foreground, false, depth);
    if (cell.foreground != pen.foreground && cell.background != pen.background) bytes += ';';
    if (cell.background != pen.background) appendColour(bytes, cell.background, true, depth);
    bytes += 'm';
    pen.foreground = cell.foreground;
    pen.background = cell.background;
  }
  appendUtf8(bytes, cell.glyph);
  pen.row = row;
  // In the last column the cursor stays where it is (no wrap), which the
  // next cell must not count on.
  pen.column = column + 1 < columns ? column + 1 : -1;
}

}  // namespace

std::string screenUpdate(const CellGrid& shown, const CellGrid& wanted, ColourDepth depth) {
  const bool whole = shown.rows() != wanted.rows() || shown.columns() != wanted.columns();
  std::string bytes = whole ? "\x1b[0m\x1b[2J" : "";
  Pen pen;
  for (int row = 0; row < wanted.rows(); ++row) {
    for (int column = 0; column < wanted.columns(); ++column) {
      const Cell& cell = wanted.at(row, column);
      if (whole ? cell == Cell{} : cell == shown.at(row, column)) continue;
      drawCell(bytes, pen, row, column, cell, wanted.columns(), depth);
    }
  }
  // Every update ends in the terminal's own colours, so that what else
  // reaches the terminal (a bell, the first screen again) takes them.
  if (!bytes.empty()) bytes += "\x1b[0m";
  return bytes;
}

}  // namespace huevox::mapper
