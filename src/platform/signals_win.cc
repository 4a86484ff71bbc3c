// The breaks and ends of a Windows console program: Ctrl-C and Ctrl-Break
// reach the console control handler (on a thread of its own) and arrive as
// a break in the key input; closing the console window, logging off and
// shutting down, and crashes, give the console back before the process ends.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/terminal_win.h"

namespace huevox::platform {
namespace {

// Shared with the control handler's thread: set once before the handler is
// installed, or atomic.
HANDLE g_breakEvent = nullptr;  // manual reset: set while breaks are pending
std::atomic<int> g_pendingBreaks{0};

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_pendingBreaks.fetch_add(1);
      ::SetEvent(g_breakEvent);
      return TRUE;
    default:
      // The process ends when this returns.
      restoreTerminal();
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreTerminal();
  return EXCEPTION_CONTINUE_SEARCH;
}

void onTerminate() {
  restoreTerminal();
  std::abort();
}

}  // namespace

namespace windows {

HANDLE breakEvent() {
  return g_breakEvent;
}

bool takeBreak() {
  int pending = g_pendingBreaks.load();
  while (pending > 0) {
    if (g_pendingBreaks.compare_exchange_weak(pending, pending - 1)) {
      if (pending == 1) {
        ::ResetEvent(g_breakEvent);
        // A break that came in meanwhile keeps the event set.
        if (g_pendingBreaks.load() > 0) ::SetEvent(g_breakEvent);
      }
      return true;
    }
  }
  return false;
}

}  // namespace windows

void installSignalHandlers() {
  if (g_breakEvent == nullptr) g_breakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onControl, TRUE);
  ::SetUnhandledExceptionFilter(onCrash);
  std::set_terminate(onTerminate);
}

// A console program has no job-control stop.
void stopProcess() {}

}  // namespace huevox::platform
