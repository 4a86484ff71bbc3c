// Signal handling over POSIX sigaction and a self-pipe that wakes the key
// waits.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/terminal_posix.h"

namespace huevox::platform {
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

// The process is about to end by this signal: give the terminal back first,
// then let the signal's default action end it, so the parent sees why.
void onFatalSignal(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A stop from outside (Ctrl-Z arrives as a byte): the terminal goes back
// to the shell while we are stopped; onContinue takes it again.
void onStop(int) {
  const int saved = errno;
  posix::releaseTerminalForStop();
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

}  // namespace huevox::platform
