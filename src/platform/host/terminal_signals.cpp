// Signals while the terminal backend has the screen: resize, outside
// interrupt, suspend and continue, the orderly ends (SIGTERM, SIGHUP), and the
// crash and other fatal signals, which give the terminal back before the
// process dies.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/terminal.h"

namespace {

int Wake[2] = {-1, -1};
volatile sig_atomic_t Resized = 0, Continued = 0, Suspend = 0, Interrupts = 0, End = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
// The other signals whose default ends the process: limits (SIGXCPU, SIGXFSZ)
// and the ones this program has no use for. Taken only while at their
// default, so a profiler's or debugger's handler stays.
constexpr int kFatalSignals[] = {SIGTRAP, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGPIPE,
                                 SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};
bool FatalTaken[sizeof kFatalSignals / sizeof kFatalSignals[0]];
constexpr int kNewsSignals[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGTERM, SIGHUP, SIGALRM};

// The crash handlers run on a stack of their own, so a stack overflow (or
// a stack that is all used up) still gives the terminal back.
alignas(16) char CrashStack[64 * 1024];

void UseCrashStack() {
  stack_t stack = {};
  stack.ss_sp = CrashStack;
  stack.ss_size = sizeof CrashStack;
  sigaltstack(&stack, nullptr);
}

void Poke() {
  int saved = errno;
  char byte = 1;
  if (write(Wake[1], &byte, 1) < 0) {}   // a full pipe already wakes the loop
  errno = saved;
}

// Gives the terminal back and dies of the signal, as if it had not been caught.
void DieOf(int signal) {
  TtyEmergencyRestore();
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

void OnCrash(int signal) { DieOf(signal); }

void OnNews(int signal) {
  switch (signal) {
    case SIGWINCH: Resized = 1; break;
    case SIGCONT: Continued = 1; break;
    case SIGTSTP: Suspend = 1; break;
    case SIGINT: Interrupts = Interrupts + 1; break;
    case SIGALRM:                          // the program did not poll in time
      if (End) DieOf(End);
      break;
    default:
      if (End) DieOf(signal);               // asked twice: no more waiting
      End = signal;
      alarm(1);
      break;
  }
  Poke();
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool AtDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// A fatal signal is taken only from its default: another handler found
// there is put back at once.
void TakeFatal(size_t i) {
  struct sigaction action = {}, before = {};
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  if (sigaction(kFatalSignals[i], &action, &before) != 0) return;
  if (FatalTaken[i] || AtDefault(before)) {
    FatalTaken[i] = true;
    return;
  }
  sigaction(kFatalSignals[i], &before, nullptr);
}

}  // namespace

void SignalsInstall() {
  if (Wake[0] < 0 && pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0) Wake[0] = Wake[1] = -1;
  UseCrashStack();
  for (int s : kCrashSignals) Handle(s, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) TakeFatal(i);
  for (int s : kNewsSignals) Handle(s, OnNews, SA_RESTART);
}

// The handlers stay to the end (each gives the terminal back as far as it
// is still taken, which is not at all once it is given back); only the
// alarm of an orderly end asked for must not cut the exit short.
void SignalsAtExit() {
  if (End) alarm(0);
}

void SignalsRemove() {
  for (int s : kCrashSignals) Handle(s, SIG_DFL, 0);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    if (FatalTaken[i]) Handle(kFatalSignals[i], SIG_DFL, 0);
    FatalTaken[i] = false;
  }
  for (int s : kNewsSignals) Handle(s, SIG_DFL, 0);
  alarm(0);
}

int SignalWakeFd() { return Wake[0]; }

SignalNews SignalsTake() {
  char drain[64];
  while (Wake[0] >= 0 && read(Wake[0], drain, sizeof drain) > 0) {}
  SignalNews news;
  news.Resized = Resized;
  news.Continued = Continued;
  news.Suspend = Suspend;
  news.Interrupts = Interrupts;
  news.End = End;
  Resized = 0;
  Continued = 0;
  Suspend = 0;
  Interrupts = 0;
  return news;
}
