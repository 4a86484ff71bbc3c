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
// Sequences received are decoded in console_codes.cc.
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
//
// Key input over POSIX poll and read: the terminal's bytes decoded into PC
// keys, and the bytes of a redirected standard input. That input is shared
// with whoever reads it after the program (`( huevox2; cat ) < answers`),
// so the program takes from it only the bytes it uses, one byte a read, and
// never beyond the byte asked for: its offset is right whatever ends the
// process, SIGKILL included. A byte is looked at without being taken
// (a line end after an answer) with pread(2) in a regular file and tee(2)
// in a pipe.
//
// Signal handling over POSIX sigaction and a self-pipe that wakes the key
// waits.
//
// Pauses over POSIX nanosleep.
//
// POSIX side of coloured text (terminal.h): a terminal takes the sequences as they are.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_codes.h"
#include "platform/files.h"

// Shared by the POSIX files of this layer only (never included above it):
// the terminal's descriptor and state, and what the signal handlers and the
// key wait share.
namespace huevox::platform::posix {

// Everything of the terminal that no signal handler reads. What a handler
// reads stays in plain statics of its own (see below).
struct TerminalState {
  std::string drawQueue;  // drawn, not yet sent
  // Terminal bytes taken but not yet decoded into a key.
  std::string keyBytes;
  // Bytes that were in the terminal's queue when raw input began, typed
  // under its own modes: a line feed among them is an Enter that the
  // terminal turned into one (ICRNL).
  std::size_t typedAhead = 0;
};
TerminalState& terminalState();

// The terminal's descriptor; -1 while none is open.
int terminalDescriptor();

// Gives the terminal back for a stop (the shell has it meanwhile). Safe in a
// signal handler.
void releaseTerminalForStop();
// Continued: raw key input again, unless the terminal was given back for
// good. Safe in a signal handler.
void resumeRawInput();

// Readable when a signal handler has news for the key waits (a break, a
// resize, a continue); waits drain it and then look at the news below.
int wakeDescriptor();
void drainWakes();
// Takes one pending break; false when none is pending.
bool takeBreak();
// Whether a break is pending; it stays so.
bool breakPending();
// Whether the terminal was resized or continued since the news was last
// taken; the peek leaves it, the take clears it.
bool terminalChangePending();
bool takeTerminalChangeNews();

}  // namespace huevox::platform::posix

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
    // Now, not after a flush: keys typed while the program started stay
    // queued, to answer its questions in order.
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) {
      g_modesChanged = 1;
      int queued = 0;
      if ((g_savedModes.c_iflag & ICRNL) != 0 && (g_savedModes.c_iflag & IGNCR) == 0 &&
          ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) {
        g_state.typedAhead = static_cast<std::size_t>(queued);
      }
    }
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

namespace {

// How long the rest of an escape sequence (or of a character of several
// bytes) may take to arrive; a lone Escape key is taken as Escape after it.
constexpr int kEscapeWaitMs = 50;

struct RawInput {
  enum Kind { Byte, Break, TerminalChanged, EndOfInput, Nothing } kind;
  unsigned char byte = 0;
};

// The next byte of `fd` (the terminal, or a redirected standard input),
// waiting without using the processor, one byte a read: nothing beyond it
// is taken, so a redirected input's offset stands just after the last byte
// used however the process ends. Break when an interrupt arrived,
// TerminalChanged when the terminal did. With `timeoutMs` >= 0 the wait is
// bounded and gives Nothing when it runs out.
RawInput readByte(int fd, int timeoutMs = -1) {
  if (fd < 0) return {RawInput::EndOfInput};
  for (;;) {
    if (posix::takeBreak()) return {RawInput::Break};
    if (posix::terminalChangePending()) {
      if (posix::terminalDescriptor() >= 0) return {RawInput::TerminalChanged};
      posix::takeTerminalChangeNews();  // nothing is drawn without a terminal
    }
    pollfd waits[2] = {{posix::wakeDescriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal: its news are looked at above
      return {RawInput::EndOfInput};
    }
    if (ready == 0) return {RawInput::Nothing};
    if (waits[0].revents & POLLIN) {
      posix::drainWakes();
      continue;
    }
    if (waits[1].revents == 0) continue;
    unsigned char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return {RawInput::Byte, byte};
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return {RawInput::EndOfInput};
  }
}

RawInput readTerminalByte(int timeoutMs = -1) {
  RawInput input = readByte(posix::terminalDescriptor(), timeoutMs);
  std::size_t& typedAhead = posix::terminalState().typedAhead;
  if (input.kind == RawInput::Byte && typedAhead > 0) {
    --typedAhead;
    if (input.byte == '\n') input.byte = '\r';
  }
  return input;
}

// Whether a character set's name is UTF-8 ("UTF-8", "utf8", in any case).
bool isUtf8Name(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_') plain += lowerCaseLetter(c);
  }
  return plain == "utf8";
}

// How the terminal encodes the characters it sends: as the user's locale
// says, taken as setlocale(LC_CTYPE, "") takes it (LC_ALL, else LC_CTYPE,
// else LANG), without changing the program's own locale. Where the locale
// is not installed, the character set in its name ("en_GB.UTF-8@euro").
KeyBytes terminalEncoding() {
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const bool utf8 = isUtf8Name(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8 ? KeyBytes::Utf8 : KeyBytes::Single;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view name(value);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return KeyBytes::Single;
    name = name.substr(dot + 1);
    return isUtf8Name(name.substr(0, name.find('@'))) ? KeyBytes::Utf8 : KeyBytes::Single;
  }
  return KeyBytes::Single;
}

// The byte waiting at the head of the pipe `fd`, left in it: tee(2)
// copies it into a pipe of our own without taking it. False when none is
// there yet (or the pipe is at its end), or where the system has no tee.
bool peekPipe(int fd, unsigned char* byte) {
#if defined(__linux__)
  static int copy[2] = {-1, -1};
  if (copy[0] < 0 && ::pipe2(copy, O_NONBLOCK | O_CLOEXEC) != 0) {
    copy[0] = copy[1] = -1;
    return false;
  }
  ssize_t n;
  do {
    n = ::tee(fd, copy[1], 1, SPLICE_F_NONBLOCK);
  } while (n < 0 && errno == EINTR);
  if (n != 1) return false;
  return ::read(copy[0], byte, 1) == 1;
#else
  (void)fd;
  (void)byte;
  return false;
#endif
}

}  // namespace

KeyEvent readTerminalKey() {
  static const KeyBytes encoding = terminalEncoding();
  std::string& bytes = posix::terminalState().keyBytes;
  if (bytes.empty()) {
    const RawInput input = readTerminalByte();
    if (input.kind == RawInput::Break) return {KeyEvent::Break, {}};
    if (input.kind == RawInput::TerminalChanged) return {KeyEvent::TerminalChanged, {}};
    if (input.kind != RawInput::Byte) return {KeyEvent::EndOfInput, {}};
    bytes.push_back(static_cast<char>(input.byte));
  }
  DecodedKey key = decodeKey(bytes, false, encoding);
  while (key.status == DecodedKey::NeedMore) {
    const RawInput more = readTerminalByte(kEscapeWaitMs);
    if (more.kind == RawInput::Byte) {
      bytes.push_back(static_cast<char>(more.byte));
      key = decodeKey(bytes, false, encoding);
    } else {
      key = decodeKey(bytes, true, encoding);
    }
  }
  bytes.erase(0, key.consumed);
  return {KeyEvent::Key, std::move(key.text), key.shifted};
}

bool terminalInputWithin(int milliseconds) {
  const int fd = posix::terminalDescriptor();
  if (fd < 0 || !posix::terminalState().keyBytes.empty()) return true;
  if (posix::breakPending() || posix::terminalChangePending()) return true;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::int64_t deadline =
      static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + milliseconds;
  for (;;) {
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t left =
        deadline - (static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    if (left <= 0) return false;
    pollfd waits[2] = {{posix::wakeDescriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(waits, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return true;  // the read says what is wrong
    if (ready > 0 && waits[1].revents != 0) return true;
    if (ready != 0 && (posix::breakPending() || posix::terminalChangePending())) return true;
    // A wake without news for the keys (a signal seen already): wait on.
    if (ready > 0) posix::drainWakes();
  }
}

KeyEvent readStandardInput() {
  const RawInput input = readByte(STDIN_FILENO);
  if (input.kind == RawInput::Break) return {KeyEvent::Break, {}};
  if (input.kind == RawInput::TerminalChanged) return {KeyEvent::TerminalChanged, {}};
  if (input.kind != RawInput::Byte) return {KeyEvent::EndOfInput, {}};
  return {KeyEvent::Key, std::string(1, static_cast<char>(input.byte))};
}

std::optional<char> peekStandardInput() {
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0) return std::nullopt;
  unsigned char byte = 0;
  if (S_ISREG(status.st_mode)) {
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    ssize_t n;
    do {
      n = ::pread(STDIN_FILENO, &byte, 1, at);
    } while (n < 0 && errno == EINTR);
    if (n != 1) return std::nullopt;
    return static_cast<char>(byte);
  }
  if (S_ISFIFO(status.st_mode) && peekPipe(STDIN_FILENO, &byte)) return static_cast<char>(byte);
  return std::nullopt;
}

void leaveStandardInput() {
  // Nothing to give back: a byte is read only when it is used, one a read.
}

void discardTypedKeys() {
  const int tty = posix::terminalDescriptor();
  if (tty >= 0) ::tcflush(tty, TCIFLUSH);
  posix::terminalState().keyBytes.clear();
  posix::terminalState().typedAhead = 0;
}

bool waitForKeyPress() {
  for (;;) {
    const RawInput input = readTerminalByte();
    if (input.kind == RawInput::TerminalChanged) return false;
    if (input.kind != RawInput::Break) return true;
  }
}

namespace {

// Shared with the handlers: the pipe is a plain static set before they are
// installed; the news are lock-free atomics, so a handler's change is never
// lost between a look and a take.
int g_wakePipe[2] = {-1, -1};
std::atomic<int> g_breaks{0};
std::atomic<bool> g_terminalChanged{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void wake() {
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_wakePipe[1], &byte, 1);
}

void onInterrupt(int) {
  const int saved = errno;
  g_breaks.fetch_add(1);
  wake();
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  g_terminalChanged = true;
  wake();
  errno = saved;
}

// Continued after a stop (ours below, or one that could not be caught): raw
// input again at once, the screen drawn again by the program.
void onContinue(int) {
  const int saved = errno;
  posix::resumeRawInput();
  g_terminalChanged = true;
  wake();
  errno = saved;
}

// The process is about to end by this signal: give the terminal back first, then let the signal's
// default action end it, so the parent sees why.
void onFatalSignal(int signal) {
  // From the background (a stopped job ended with kill, then continued),
  // the terminal's modes are set back all the same instead of the process
  // being stopped for it.
  ::signal(SIGTTOU, SIG_IGN);
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A stop from outside (Ctrl-Z arrives as a byte): the terminal goes back
// to the shell while we are stopped; onContinue takes it again.
void onStop(int) {
  const int saved = errno;
  posix::releaseTerminalForStop();
  // Stopped, with the terminal given back: an end from outside meanwhile
  // (kill, a hang-up) has nothing left to give back, and ends the process
  // as soon as it is continued, before any handler could take the terminal
  // again from the background.
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  ::signal(SIGTSTP, SIG_DFL);
  // The signal is blocked while its handler runs; let it through, so the
  // stop happens here and now.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  struct sigaction action {};
  action.sa_handler = onStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = onFatalSignal;
  action.sa_flags = 0;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  errno = saved;
}

void onTerminate() {
  restoreTerminal();
  std::abort();
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

namespace posix {

int wakeDescriptor() {
  return g_wakePipe[0];
}

void drainWakes() {
  if (g_wakePipe[0] < 0) return;
  char bytes[64];
  while (::read(g_wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool takeBreak() {
  int pending = g_breaks.load();
  while (pending > 0 && !g_breaks.compare_exchange_weak(pending, pending - 1)) {
  }
  return pending > 0;
}

bool breakPending() {
  return g_breaks.load() > 0;
}

bool terminalChangePending() {
  return g_terminalChanged.load();
}

bool takeTerminalChangeNews() {
  return g_terminalChanged.exchange(false);
}

}  // namespace posix

void installSignalHandlers() {
  if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wakePipe[0] = g_wakePipe[1] = -1;
  }
  install(SIGINT, onInterrupt, SA_RESTART);
  // A reader that goes away must not kill a pass half-way: writes to it
  // fail quietly instead.
  install(SIGPIPE, SIG_IGN, 0);
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) install(signal, onFatalSignal, 0);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    install(signal, onFatalSignal, SA_RESETHAND);
  std::set_terminate(onTerminate);
}

void stopProcess() {
  ::raise(SIGTSTP);
  // Continued (onContinue has taken the terminal again); or, in a process
  // group that no shell controls, never stopped: the terminal is taken
  // again here, and drawn again all the same.
  posix::resumeRawInput();
  g_terminalChanged = true;
  wake();
}

void pauseMilliseconds(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void writeColourSequences(std::string_view bytes) {
  const char* noColour = std::getenv("NO_COLOR");
  const char* type = std::getenv("TERM");
  const bool shown = isTerminal(StandardStream::Output) &&
                     (noColour == nullptr || *noColour == '\0') &&
                     !(type != nullptr && std::string_view(type).starts_with("dumb"));
  if (shown) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  const std::string text = withoutColourSequences(bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeProgressLine(std::string_view text) {
  std::fputc('\r', stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void clearProgressLine() {
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace huevox::platform
