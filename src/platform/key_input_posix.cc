// Key input over POSIX poll and read: the terminal's bytes decoded into PC
// keys, and the bytes of a redirected standard input.
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/key_input.h"
#include "platform/name_case.h"
#include "platform/terminal_posix.h"

namespace huevox::platform {
namespace {

// How long the rest of an escape sequence (or of a character of several
// bytes) may take to arrive; a lone Escape key is taken as Escape after it.
constexpr int kEscapeWaitMs = 50;

struct RawInput {
  enum Kind { Byte, Break, TerminalChanged, EndOfInput, Nothing } kind;
  unsigned char byte = 0;
};

// The next byte of `fd` (the terminal, or the standard input read ahead into
// the state's buffer), waiting without using the processor. Break when an
// interrupt arrived, TerminalChanged when the terminal did. With `timeoutMs` >= 0 the wait is
// bounded and gives Nothing when it runs out.
RawInput readByte(int fd, bool buffered, int timeoutMs = -1) {
  posix::TerminalState& state = posix::terminalState();
  if (buffered && state.inputStart < state.inputEnd) {
    if (posix::takeBreak()) return {RawInput::Break};
    return {RawInput::Byte, state.inputBuffer[state.inputStart++]};
  }
  if (buffered && state.inputEnded) return {RawInput::EndOfInput};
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
    if (!buffered) {
      unsigned char byte;
      const ssize_t n = ::read(fd, &byte, 1);
      if (n == 1) return {RawInput::Byte, byte};
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return {RawInput::EndOfInput};
    }
    const ssize_t n = ::read(fd, state.inputBuffer, sizeof state.inputBuffer);
    if (n > 0) {
      state.inputStart = 1;
      state.inputEnd = static_cast<std::size_t>(n);
      return {RawInput::Byte, state.inputBuffer[0]};
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    state.inputEnded = true;
    return {RawInput::EndOfInput};
  }
}

RawInput readTerminalByte(int timeoutMs = -1) {
  return readByte(posix::terminalDescriptor(), false, timeoutMs);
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
  return {KeyEvent::Key, std::move(key.text)};
}

KeyEvent readStandardInput() {
  const RawInput input = readByte(STDIN_FILENO, true);
  if (input.kind == RawInput::Break) return {KeyEvent::Break, {}};
  if (input.kind == RawInput::TerminalChanged) return {KeyEvent::TerminalChanged, {}};
  if (input.kind != RawInput::Byte) return {KeyEvent::EndOfInput, {}};
  return {KeyEvent::Key, std::string(1, static_cast<char>(input.byte))};
}

void discardTypedKeys() {
  const int tty = posix::terminalDescriptor();
  if (tty >= 0) ::tcflush(tty, TCIFLUSH);
  posix::terminalState().keyBytes.clear();
}

bool waitForKeyPress() {
  for (;;) {
    const RawInput input = readTerminalByte();
    if (input.kind == RawInput::TerminalChanged) return false;
    if (input.kind != RawInput::Break) return true;
  }
}

}  // namespace huevox::platform
