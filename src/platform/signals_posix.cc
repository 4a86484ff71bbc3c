// Signal handling over POSIX sigaction and a self-pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/terminal_posix.h"

namespace huevox::platform {
namespace {

// Written by the interrupt handler, so a plain static: set once before the
// handlers are installed.
int g_breakPipe[2] = {-1, -1};

void onInterrupt(int) {
  const int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_breakPipe[1], &byte, 1);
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
// to the shell while we are stopped, and raw again when we continue.
void onStop(int) {
  const int saved = errno;
  restoreTerminal();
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
  posix::reapplyTerminal();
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

int breakDescriptor() {
  return g_breakPipe[0];
}

bool takeBreak() {
  if (g_breakPipe[0] < 0) return false;
  char byte;
  return ::read(g_breakPipe[0], &byte, 1) == 1;
}

}  // namespace posix

void installSignalHandlers() {
  if (g_breakPipe[0] < 0 && ::pipe2(g_breakPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_breakPipe[0] = g_breakPipe[1] = -1;
  }
  install(SIGINT, onInterrupt, SA_RESTART);
  // A reader that goes away must not kill a pass half-way: writes to it
  // fail quietly instead.
  install(SIGPIPE, SIG_IGN, 0);
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) install(signal, onFatalSignal, 0);
  install(SIGTSTP, onStop, SA_RESTART);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    install(signal, onFatalSignal, SA_RESETHAND);
  std::set_terminate(onTerminate);
}

}  // namespace huevox::platform
