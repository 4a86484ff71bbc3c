// The terminal over POSIX termios and xterm-compatible escape sequences.
//
// Sequences sent:
//   ESC [ row ; col H   move the cursor (1-based)
//   ESC [ 2 J           erase the whole screen
//   ESC [ top ; bot r   scrolling region: a line feed on row `bot` scrolls
//                       rows `top` to `bot` only; ESC [ r gives the full
//                       screen back
//   ESC [ ? 7 l / h     automatic wrap off / on: the program wraps by itself,
//                       so a character in the last column never scrolls
//   ESC [ ? 25 l / h    hide / show the text cursor
//   ESC [ 4 SP q        underline cursor (overwrite mode of the line entry)
//   ESC [ 2 SP q        block cursor (insert mode)
//   ESC [ 0 SP q        the terminal's own cursor shape
//   BEL                 the beep
// Sequences received are decoded in key_decoder.cc.
//
// Terminal modes changed while the program runs (and put back at its end):
//   ICANON off  bytes arrive as typed, not a line at a time
//   ECHO off    keys are never echoed by the terminal; the program draws
//   ISIG off    Ctrl-C, Ctrl-\ and Ctrl-Z arrive as the bytes 3, 28, 26
//   IEXTEN off  Ctrl-V and Ctrl-O arrive as bytes too
//   IXON off    Ctrl-S and Ctrl-Q arrive as bytes instead of pausing output
//   ICRNL, INLCR, IGNCR off   Enter arrives as CR (13), Ctrl-J as LF (10)
//   VMIN 1, VTIME 0           a read waits for one byte
// Output processing is left as it was.
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal_posix.h"

namespace huevox::platform {
namespace {

// Read by the signal handlers (to give the terminal back, or to take raw
// input again after a stop), so kept out of TerminalState: plain statics
// written before any handler can need them, and sig_atomic_t where the
// program changes them later.
volatile std::sig_atomic_t g_tty = -1;
termios g_savedModes;
termios g_rawModes;
volatile std::sig_atomic_t g_modesChanged = 0;
volatile std::sig_atomic_t g_givenBack = 0;    // for good, at the end of the run
volatile std::sig_atomic_t g_screenBegun = 0;  // beginScreen sent its sequences
// Keys are read from the terminal, not from a redirected standard input.
volatile std::sig_atomic_t g_keysFromTerminal = 0;

// A picture screen was begun: the alternate screen is to be left.
volatile std::sig_atomic_t g_pictureScreen = 0;
constexpr char kPictureSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr char kLeavePictureSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr char kRestoreSequence[] =
    "\x1b[0 q\x1b[?25h\x1b[?7h\x1b"
    "7\x1b[r\x1b"
    "8";

posix::TerminalState g_state;

// Writes all of `bytes`; async-signal-safe.
bool writeFully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void queue(std::string_view bytes) {
  if (g_tty >= 0) g_state.drawQueue.append(bytes);
}

// A byte as the terminal should show it; control bytes and bytes outside
// ASCII get a placeholder, since the terminal would act on them or take them
// for part of a multibyte character.
char glyph(unsigned char c) {
  return (c < 0x20 || c >= 0x7F) ? '?' : static_cast<char>(c);
}

int standardDescriptor(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STDIN_FILENO;
    case StandardStream::Output:
      return STDOUT_FILENO;
    case StandardStream::Error:
      break;
  }
  return STDERR_FILENO;
}

}  // namespace

namespace posix {

TerminalState& terminalState() {
  return g_state;
}

int terminalDescriptor() {
  return g_tty;
}

void releaseTerminalForStop() {
  if (g_tty < 0) return;
  if (g_pictureScreen) {
    writeFully(g_tty, kLeavePictureSequence, sizeof kLeavePictureSequence - 1);
  }
  if (g_screenBegun) writeFully(g_tty, kRestoreSequence, sizeof kRestoreSequence - 1);
  if (g_modesChanged) ::tcsetattr(g_tty, TCSADRAIN, &g_savedModes);
}

void resumeRawInput() {
  if (g_tty >= 0 && g_modesChanged && !g_givenBack) ::tcsetattr(g_tty, TCSANOW, &g_rawModes);
}

}  // namespace posix

bool isTerminal(StandardStream stream) {
  return ::isatty(standardDescriptor(stream)) == 1;
}

bool writeStandardOutput(std::string_view bytes) {
  return writeFully(STDOUT_FILENO, bytes.data(), bytes.size());
}

bool openTerminal() {
  if (g_tty >= 0) return true;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Without a controlling terminal, a standard stream that is a terminal
  // still shows the screen.
  for (int standard : {STDOUT_FILENO, STDIN_FILENO}) {
    if (fd < 0 && ::isatty(standard)) fd = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
  }
  if (fd < 0) return false;
  if (::tcgetattr(fd, &g_savedModes) == 0) {
    termios raw = g_savedModes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_rawModes = raw;
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) g_modesChanged = 1;
  }
  g_keysFromTerminal = ::isatty(STDIN_FILENO) == 1 ? 1 : 0;
  g_tty = fd;
  return true;
}

TerminalSize terminalSize() {
  TerminalSize size;
  winsize window{};
  if (g_tty >= 0 && ::ioctl(g_tty, TIOCGWINSZ, &window) == 0 && window.ws_row > 1 &&
      window.ws_col > 0) {
    size.rows = window.ws_row;
    size.columns = window.ws_col;
  }
  return size;
}

void beginScreen(int windowBottom) {
  // Cursor hidden, wrap ours, and the rows below the window outside the
  // scrolling region.
  const std::string setup =
      "\x1b[?25l\x1b[?7l\x1b"
      "7\x1b[1;" +
      std::to_string(windowBottom) +
      "r\x1b"
      "8";
  g_screenBegun = 1;
  queue(setup);
}

void moveCursor(int row, int column) {
  queue("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void drawText(std::string_view bytes) {
  if (g_tty < 0) return;
  for (char c : bytes) g_state.drawQueue.push_back(glyph(static_cast<unsigned char>(c)));
}

void newLine() {
  queue("\r\n");
}

void eraseScreen() {
  queue("\x1b[2J");
}

void carriageReturn() {
  queue("\r");
}

void setCursorLook(CursorLook look) {
  switch (look) {
    case CursorLook::Hidden:
      queue("\x1b[?25l");
      break;
    case CursorLook::Underline:
      queue("\x1b[4 q\x1b[?25h");
      break;
    case CursorLook::Block:
      queue("\x1b[2 q\x1b[?25h");
      break;
  }
}

void ringBell() {
  queue("\a");
}

void flushTerminal() {
  if (g_state.drawQueue.empty()) return;
  if (g_tty >= 0) writeFully(g_tty, g_state.drawQueue.data(), g_state.drawQueue.size());
  g_state.drawQueue.clear();
}

bool beginPictureScreen() {
  if (g_tty < 0) return false;
  g_pictureScreen = 1;
  queue(kPictureSequence);
  return true;
}

void drawSequences(std::string_view bytes) {
  queue(bytes);
}

bool terminalShowsFullColour() {
  // Terminals that show 24-bit colour say so in COLORTERM; TERM has no
  // word for it that all of them agree on.
  const char* colours = std::getenv("COLORTERM");
  if (colours == nullptr) return false;
  const std::string_view value = colours;
  return value == "truecolor" || value == "24bit";
}

bool terminalAddressesCursor() {
  // Decided from the terminal's type alone: no type, or one of the types
  // of terminals that print line by line.
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return false;
  const std::string_view name = type;
  if (name.starts_with("dumb")) return false;  // dumb, and the emacs-ansi forms of it
  for (std::string_view teletype :
       {"unknown", "glasstty", "lpr", "printer", "tty33", "tty35", "tty37", "tty43"}) {
    if (name == teletype) return false;
  }
  return true;
}

bool takeTerminalChange() {
  return posix::takeTerminalChangeNews() && g_tty >= 0;
}

void restoreTerminal() {
  g_givenBack = 1;
  posix::releaseTerminalForStop();
  g_pictureScreen = 0;
  // Keys typed for the program that it never read would otherwise go to
  // the shell as its next command. A redirected input is no one's typing.
  if (g_tty >= 0 && g_keysFromTerminal) ::tcflush(g_tty, TCIFLUSH);
}

}  // namespace huevox::platform
