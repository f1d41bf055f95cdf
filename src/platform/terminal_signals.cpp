// Signals while the terminal backend has the screen: resize, outside
// interrupt, suspend and continue, the orderly ends (SIGTERM, SIGHUP), and the
// crash signals, which give the terminal back before the process dies.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace {

int Wake[2] = {-1, -1};
volatile sig_atomic_t Resized = 0, Continued = 0, Suspend = 0, Interrupts = 0, End = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
constexpr int kNewsSignals[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGTERM, SIGHUP, SIGALRM};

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

}  // namespace

void SignalsInstall() {
  if (Wake[0] < 0 && pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0) Wake[0] = Wake[1] = -1;
  for (int s : kCrashSignals) Handle(s, OnCrash, SA_RESETHAND | SA_NODEFER);
  for (int s : kNewsSignals) Handle(s, OnNews, SA_RESTART);
}

void SignalsRemove() {
  for (int s : kCrashSignals) Handle(s, SIG_DFL, 0);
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
