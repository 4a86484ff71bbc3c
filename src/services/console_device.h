// What the console asks of the machine it runs on: the standard output, the
// bytes of a redirected standard input, and the terminal (its keys, its
// size and changes of it, its drawing and its bell). The programs' console
// runs on systemConsoleDevice(), over src/platform; startConsole takes any
// other device in its place.
#pragma once

#include <optional>
#include <string_view>

#include "services/console_state.h"
#include "services/key_input.h"

namespace huevox {

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

// What a device found when it started.
struct DeviceStart {
  bool inputRedirected = false;   // standard input is not the terminal
  bool outputRedirected = false;  // standard output is not the terminal
  bool terminal = false;          // a terminal to read keys from and draw on
  bool addressesCursor = false;   // it can move its cursor (else a teletype)
  ScreenSize size;                // the terminal's
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Takes over the break key and the signals from outside, looks at the
  // standard streams and opens the terminal.
  virtual DeviceStart start() = 0;

  // The standard output, written as the bytes stand.
  virtual void writeOutput(std::string_view bytes) = 0;
  // The next byte of the redirected standard input, as a one-character key.
  virtual EntryKey readInputByte() = 0;
  // The next byte of the redirected standard input where it can be had
  // without waiting (a file's; a pipe's that is there already), left for
  // readInputByte; nothing otherwise.
  virtual std::optional<char> peekInputByte() = 0;
  // The next key of the terminal: one character, or the byte 0 and a PC
  // scan code (empty for a key that is dropped).
  virtual EntryKey readKey() = 0;
  // Whether readKey has something (a key, a break, a change) within
  // `milliseconds`; false when the time ran out first.
  virtual bool keyWithin(int milliseconds) = 0;

  // The terminal's size now, and whether it changed (resized, or given back
  // after a stop) since this was last asked.
  virtual ScreenSize screenSize() = 0;
  virtual bool takeResize() = 0;
  virtual void bell() = 0;

  // Drawing, queued in order and sent by flush(); rows and columns 1-based.
  virtual void beginScreen(int windowBottom) = 0;
  virtual void moveCursor(int row, int column) = 0;
  virtual void draw(std::string_view bytes) = 0;
  virtual void newLine() = 0;
  virtual void carriageReturn() = 0;
  virtual void eraseScreen() = 0;
  virtual void setCursorShape(CursorShape shape) = 0;
  virtual void flush() = 0;

  // The closing step's key press: drops what was typed before (after a
  // moment, so that a key held down does not answer), then waits for one
  // key press; false when the terminal changed meanwhile.
  virtual void dropTypedKeys() = 0;
  virtual bool waitForKeyPress() = 0;
  // Gives the terminal back as it was found.
  virtual void restore() = 0;
  // Ends a read of the redirected standard input that is under way, so
  // that no byte after the last one used is taken from whoever reads it
  // next.
  virtual void leaveInput() = 0;

  // A picture screen (huevox2-map pick): the terminal's alternate screen,
  // its cursor hidden and no wrapping of its own, drawn with xterm's
  // sequences as they stand; again after a change of the terminal. False
  // where the terminal shows no such sequences (a Windows console without
  // virtual-terminal processing). restore() gives the first screen back.
  virtual bool beginPictureScreen() = 0;
  // UTF-8 text and sequences for a picture screen, queued as they stand.
  virtual void drawSequences(std::string_view bytes) = 0;
  // Whether the terminal says that it shows 24-bit colour.
  virtual bool showsFullColour() = 0;
  // The job-control stop that Ctrl-Z asks for: the terminal given back
  // until the process is continued (a change of the terminal then), as a
  // stop from outside; nothing where the system has no such stop.
  virtual void stopProcess() = 0;
};

// The device of the machine, over the platform layer.
ConsoleDevice& systemConsoleDevice();

}  // namespace huevox
