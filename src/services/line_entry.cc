// The prompted line entry.
#include "services/line_entry.h"

#include "services/console.h"
#include "services/run_end.h"

namespace huevox {

bool takeItem(std::string_view line, std::string& item) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      item.assign(line.substr(i + 1));
      return true;
    }
    item.assign(line.substr(i + 1, close - i - 1));
    i = close + 1;
  } else {
    std::size_t comma = line.find(',', i);
    std::string_view raw =
        line.substr(i, comma == std::string_view::npos ? line.size() - i : comma - i);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    item.assign(raw);
    i = comma == std::string_view::npos ? line.size() : comma;
  }
  while (i < line.size() && isBlank(line[i])) ++i;
  return i == line.size();
}

std::string enterLine(std::string_view prompt) {
  for (;;) {
    writeOutput(prompt);
    writeOutput("? ");
    std::string line;
    for (;;) {
      EntryKey key = readEntryKey();
      if (key.kind == EntryKey::Break) breakRun();
      if (key.kind == EntryKey::EndOfInput) fatalError(errors::kInputPastEndOfFile);
      if (key.text == "\r" || key.text == "\n") {
        if (key.text == "\r") noteEntryEndedByCarriageReturn();
        break;
      }
      if (key.text == "\x03") breakRun();
      if (key.text.size() == 1 && line.size() < 255) {
        line += key.text;
        screenWrite(key.text);
      }
    }
    writeOutputLineEnd();
    std::string item;
    if (takeItem(line, item)) return item;
    writeOutputLineEnd();
    writeOutput(messageText(errors::kRedoFromStart));
    writeOutputLineEnd();
  }
}

}  // namespace huevox
