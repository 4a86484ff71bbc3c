// The controlling terminal over POSIX termios.
//
// Escape sequences sent (by the console, through writeTerminal):
//   ESC [ row ; col H   move the cursor (1-based)
//   ESC [ 2 J           erase the whole screen
//   ESC [ top ; bot r   scrolling region: a line feed on row `bot` scrolls
//                       rows `top` to `bot` only; ESC [ r gives the full
//                       screen back
//   ESC [ ? 7 l / h     automatic wrap off / on: the console wraps by itself,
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
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/signals.h"
#include "platform/terminal.h"

namespace huevox::platform {
namespace {

int g_tty = -1;
termios g_savedModes;
termios g_rawModes;
bool g_modesChanged = false;

// Kept in static storage so that a signal handler can send it.
char g_restoreSequence[256];
std::size_t g_restoreLength = 0;
char g_setupSequence[256];
std::size_t g_setupLength = 0;

void sendStatic(const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(g_tty, bytes + done, length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

// Bytes of a redirected standard input read ahead of their use.
unsigned char g_inputBuffer[4096];
std::size_t g_inputStart = 0;
std::size_t g_inputEnd = 0;
bool g_inputEnded = false;

}  // namespace

bool openTerminal() {
  if (g_tty >= 0) return true;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Without a controlling terminal, a standard handle that is a terminal
  // still shows the screen.
  for (int standard : {1, 0}) {
    if (fd < 0 && ::isatty(standard)) fd = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
  }
  if (fd < 0) return false;
  g_tty = fd;
  if (::tcgetattr(fd, &g_savedModes) == 0) {
    termios raw = g_savedModes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_rawModes = raw;
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) g_modesChanged = true;
  }
  return true;
}

bool terminalOpen() {
  return g_tty >= 0;
}

void terminalSize(int* rows, int* columns) {
  *rows = 25;
  *columns = 80;
  winsize size{};
  if (g_tty >= 0 && ::ioctl(g_tty, TIOCGWINSZ, &size) == 0 && size.ws_row > 1 && size.ws_col > 0) {
    *rows = size.ws_row;
    *columns = size.ws_col;
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void writeTerminal(std::string_view bytes) {
  if (g_tty >= 0) writeAll(g_tty, bytes);
}

void setTerminalRestoreSequence(std::string_view bytes) {
  std::size_t n = bytes.size() < sizeof g_restoreSequence ? bytes.size() : sizeof g_restoreSequence;
  g_restoreLength = 0;  // never half-written if a signal lands meanwhile
  std::memcpy(g_restoreSequence, bytes.data(), n);
  g_restoreLength = n;
}

void restoreTerminal() {
  if (g_tty < 0) return;
  sendStatic(g_restoreSequence, g_restoreLength);
  if (g_modesChanged) ::tcsetattr(g_tty, TCSADRAIN, &g_savedModes);
}

void setTerminalSetupSequence(std::string_view bytes) {
  std::size_t n = bytes.size() < sizeof g_setupSequence ? bytes.size() : sizeof g_setupSequence;
  g_setupLength = 0;
  std::memcpy(g_setupSequence, bytes.data(), n);
  g_setupLength = n;
}

void reapplyTerminal() {
  if (g_tty < 0) return;
  if (g_modesChanged) ::tcsetattr(g_tty, TCSANOW, &g_rawModes);
  sendStatic(g_setupSequence, g_setupLength);
}

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

RawInput readInput(KeySource source, int timeoutMs) {
  if (source == KeySource::StandardInput && g_inputStart < g_inputEnd) {
    if (takeBreak()) return {RawInput::Break};
    return {RawInput::Byte, g_inputBuffer[g_inputStart++]};
  }
  if (source == KeySource::StandardInput && g_inputEnded) return {RawInput::EndOfInput};
  const int fd = source == KeySource::Terminal ? g_tty : 0;
  if (fd < 0) return {RawInput::EndOfInput};
  for (;;) {
    pollfd waits[2] = {{breakDescriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
    int ready = ::poll(waits, 2, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal: the break descriptor tells
      return {RawInput::EndOfInput};
    }
    if (ready == 0) return {RawInput::Nothing};
    if ((waits[0].revents & POLLIN) && takeBreak()) return {RawInput::Break};
    if (waits[1].revents == 0) continue;
    if (source == KeySource::Terminal) {
      unsigned char byte;
      ssize_t n = ::read(fd, &byte, 1);
      if (n == 1) return {RawInput::Byte, byte};
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return {RawInput::EndOfInput};
    }
    ssize_t n = ::read(fd, g_inputBuffer, sizeof g_inputBuffer);
    if (n > 0) {
      g_inputStart = 1;
      g_inputEnd = static_cast<std::size_t>(n);
      return {RawInput::Byte, g_inputBuffer[0]};
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    g_inputEnded = true;
    return {RawInput::EndOfInput};
  }
}

void flushTerminalInput() {
  if (g_tty >= 0) ::tcflush(g_tty, TCIFLUSH);
}

}  // namespace huevox::platform
