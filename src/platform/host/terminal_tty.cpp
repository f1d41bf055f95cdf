// The controlling terminal: raw mode and its undoing, reads and writes,
// size, stderr kept in memory while the screen is up, and the emergency
// restore that signal handlers use.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/terminal.h"

namespace {

int Fd = -1;
termios Saved;
bool SavedValid = false;
int StderrSaved = -1, StderrFile = -1;
char Emergency[512];
size_t EmergencyLength = 0;
volatile sig_atomic_t EmergencyDone = 0;

// Copies the kept stderr text to the real stderr; async-signal-safe.
void CopyKeptStderr() {
  char buffer[4096];
  lseek(StderrFile, 0, SEEK_SET);
  for (;;) {
    ssize_t n = read(StderrFile, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAll(2, buffer, static_cast<size_t>(n))) break;
  }
}

void GiveBackStderr() {
  if (StderrSaved < 0) return;
  dup2(StderrSaved, 2);
  close(StderrSaved);
  StderrSaved = -1;
  CopyKeptStderr();
  close(StderrFile);
  StderrFile = -1;
}

}  // namespace

// Plain write of a whole buffer; only async-signal-safe calls.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

std::string TtyOpen() {
  Fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) return std::string("no terminal (/dev/tty: ") + std::strerror(errno) + ")";
  if (tcgetattr(Fd, &Saved) != 0) {
    std::string reason = std::string("no terminal (") + std::strerror(errno) + ")";
    close(Fd);
    Fd = -1;
    return reason;
  }
  SavedValid = true;
  return "";
}

bool TtyRawMode() {
  termios raw = Saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(Fd, TCSANOW, &raw) == 0;
}

void TtyRestoreMode() {
  if (SavedValid && Fd >= 0) tcsetattr(Fd, TCSADRAIN, &Saved);
}

int TtyFd() { return Fd; }

bool TtyWrite(const std::string& text) {
  return Fd >= 0 && WriteAll(Fd, text.data(), text.size());
}

int TtyRead(unsigned char* buffer, int size) {
  pollfd p = {Fd, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (!(p.revents & POLLIN)) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
  ssize_t n = read(Fd, buffer, static_cast<size_t>(size));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return n > 0 ? static_cast<int>(n) : -1;     // EOF or EIO: the terminal is gone
}

bool TtyInputWaiting() {
  pollfd p = {Fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool TtyWaitInput(int timeoutMs) {
  pollfd p = {Fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

void TtyDiscardInput() {
  if (Fd >= 0) tcflush(Fd, TCIFLUSH);
}

bool TtySize(int* columns, int* rows) {
  winsize size{};
  if (ioctl(Fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

void StderrCapture() {
  if (StderrSaved >= 0 || !isatty(2)) return;   // a log file keeps getting its lines
  int file = memfd_create("qmx-stderr", MFD_CLOEXEC);   // in memory: no file anywhere
  if (file < 0) return;
  fflush(stderr);
  StderrSaved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (StderrSaved < 0 || dup2(file, 2) < 0) {
    close(file);
    if (StderrSaved >= 0) close(StderrSaved);
    StderrSaved = -1;
    return;
  }
  StderrFile = file;
}

void StderrRelease() {
  fflush(stderr);
  GiveBackStderr();
}

void TtySetEmergencyText(const std::string& text) {
  EmergencyLength = text.size() < sizeof Emergency ? text.size() : sizeof Emergency;
  std::memcpy(Emergency, text.data(), EmergencyLength);
  EmergencyDone = 0;
}

void TtyEmergencyRestore() {
  if (EmergencyDone || Fd < 0) return;
  EmergencyDone = 1;
  WriteAll(Fd, Emergency, EmergencyLength);
  if (SavedValid) tcsetattr(Fd, TCSANOW, &Saved);
  GiveBackStderr();
}
