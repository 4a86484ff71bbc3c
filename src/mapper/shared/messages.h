// What huevox2-map says and how it ends: its lines on the standard output
// and error, every name and outside text in them made harmless to a
// terminal first, and its exit statuses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace huevox::mapper {

// Exit statuses of huevox2-map.
enum Exit : int {
  kSuccess = 0,
  kRefused = 1,  // the job cannot be done for a reason printed (no PLAYA1, a misfit, ...)
  kFailed = 2,   // a bad command line or a file operation that failed
};

// `text` as it may go to a terminal: a control byte other than the line
// feed (C0, DEL, and C1 written in UTF-8), a character that reorders or
// hides text (the bidirectional marks, embeddings, overrides and isolates,
// the zero-width characters, the line and paragraph separators) and a byte
// that is no part of UTF-8 become '?', as ls shows a name, so that a name
// or an engine's output cannot drive the user's terminal or read as other
// than it is.
std::string visibleText(std::string_view text);

// `name` (or any outside text) as it may stand in a line of ours: as
// visibleText makes it, and with a line feed or a tab as '?' too, so that
// a name cannot make a line of its own or move the rest of one. Every
// name that a line of ours shows goes through here.
std::string visibleName(std::string_view name);

// printf to standard output, with the result made visible (visibleText):
// every line of ours that holds a name or outside text goes through here.
#ifdef __MINGW32__
[[gnu::format(gnu_printf, 1, 2)]]  // the C++ library of MinGW prints as GNU's does
#else
[[gnu::format(printf, 1, 2)]]
#endif
void say(const char* format, ...);

// "huevox2-map: MESSAGE" on standard error, the message made visible as a
// name is (visibleName): one line, whatever names it holds.
void complain(const std::string& message);

// "1 frame", "2 frames".
std::string countOf(std::size_t count, const std::string& thing);

// The line after the complaint about a command line that is refused.
// "Try 'huevox2-map --help' for more information.", in this system's quotes.
std::string tryHelpLine();

// The same for a command line that is refused, then the line that points
// to the help.
void complainOfUsage(const std::string& message);

}  // namespace huevox::mapper
