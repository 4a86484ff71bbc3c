/*
 * Turns a list of positions into the text of a file, as a JSON array or as tab-separated rows.
 * positionsText builds the whole text in one string and passes each name through the escaping its
 * form needs, jsonString or plainField.
 */
#include "mapper/pictures/positions.h"

#include <cstdio>

namespace huevox::mapper {
namespace {

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Backslash, u, four digits and the closing null take 7 of the 8 bytes; c is unsigned, so it
      // never needs more digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string plainField(const std::string& text) {
  std::string out;
  // A tab or line break within a name would shift the columns or split the row.
  for (unsigned char c : text) out += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace

bool namesJson(const std::string& name) {
  if (name.size() < 5) return false;
  std::string end = name.substr(name.size() - 5);
  for (char& c : end) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return end == ".json";
}

std::string positionsText(const std::vector<Position>& positions, bool json) {
  // The first position decides the header, while each row looks at its own frame: the columns line
  // up only if all positions carry a frame or none does.
  const bool frames = !positions.empty() && positions.front().frame.has_value();
  std::string text;
  if (json) {
    text = "[";
    for (const Position& p : positions) {
      // Comparing addresses finds the first element; commas precede the later ones, so none
      // trails.
      text += &p == &positions.front() ? "\n" : ",\n";
      text += "  {\"name\": " + jsonString(p.name);
      if (p.frame) text += ", \"frame\": " + std::to_string(*p.frame);
      text += ", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) +
              ", \"width\": " + std::to_string(p.width) +
              ", \"height\": " + std::to_string(p.height) + "}";
    }
    return text + (positions.empty() ? "]\n" : "\n]\n");
  }
  text = frames ? "name\tframe\tx\ty\twidth\theight\n" : "name\tx\ty\twidth\theight\n";
  for (const Position& p : positions) {
    text += plainField(p.name);
    if (p.frame) text += "\t" + std::to_string(*p.frame);
    text += "\t" + std::to_string(p.x) + "\t" + std::to_string(p.y) + "\t" +
            std::to_string(p.width) + "\t" + std::to_string(p.height) + "\n";
  }
  return text;
}

}  // namespace huevox::mapper
