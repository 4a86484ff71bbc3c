// The ends of a run and the message table.
#include "services/run_end.h"

#include <cstdio>
#include <string_view>

#include "services/console.h"
#include "services/numbered_files.h"
#include "services/screen.h"

namespace huevox {
namespace {

struct Message {
  ErrorCode code;
  const char* text;
};

constexpr Message kMessages[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1037, "File already open"},
    {0x1039, "Device I/O error"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
};

ErrorCode normalised(ErrorCode code) {
  return (code >> 8) == 0 ? static_cast<ErrorCode>(0x1000 | code) : code;
}

// One end per run: a failure while ending (which the report never causes)
// must not start a second report.
bool g_ending = false;

}  // namespace

std::string messageText(ErrorCode code) {
  code = normalised(code);
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "Unprintable error";
}

std::string callSiteAddress(const std::source_location& where) {
  // FNV-1a over the file's base name gives the "segment", the line the
  // "offset": the same call site always reports the same address.
  std::string_view file = where.file_name();
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  const unsigned offset = where.line() & 0xFFFFu;
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

std::string reportLine(ErrorCode code, const std::source_location& where) {
  return messageText(code) + messageText(0x8008) + messageText(0x800B) + kModuleName +
         messageText(0x800C) + callSiteAddress(where);
}

void endRun(ExitStatus status) {
  throw RunEnded{status, 0};
}

void fatalError(ErrorCode code, const std::source_location& where) {
  code = normalised(code);
  if (!g_ending) {
    g_ending = true;
    writeOutputLineEnd();
    writeOutput(reportLine(code, where));
    writeOutputLineEnd();
    flushScreen();
    g_ending = false;
  }
  throw RunEnded{ExitStatus::Fatal, code};
}

void breakRun() {
  writeOutput(messageText(errors::kBreak));
  flushScreen();
  throw RunEnded{ExitStatus::Interrupted, errors::kBreak};
}

int finishRun(const RunEnded& end) {
  closeAllFiles();
  if (end.code != 0) runClosingStep();
  stopConsole();
  return static_cast<int>(end.status);
}

}  // namespace huevox
