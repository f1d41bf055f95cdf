// A program in a pseudo-terminal, held as a terminal: reads, keys, answers.
#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// Forks a program onto a pseudo-terminal and plays the terminal's side. Read does the central
// work: it polls for output, collects it, spots status requests and has Answer send the replies
// that are due, so requests are noticed and answered only while a Read runs. Stop ends and reaps
// the child and closes the terminal. Times are seconds on the monotonic clock, which setting the
// system time does not disturb.
double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

const char kRequest[] = "\x1b[5n";
const std::string kAskWhatItIs = "\x1b[>0q\x1b[>c";   // before a status request

}  // namespace

bool PtySession::Start(const std::string& folder, const std::vector<std::string>& argv,
                       const std::vector<std::string>& env, int columns, int rows) {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  pid_ = forkpty(&fd_, nullptr, nullptr, &size);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The child leaves by _exit so that it never runs the caller's code or exit handlers. Status
    // 126 means the folder could not be entered, 127 that execv failed.
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (const std::string& entry : env) {
      size_t equals = entry.find('=');
      if (equals == std::string::npos) unsetenv(entry.c_str());
      else setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return true;
}

// Sends the answers that are due.
void PtySession::Answer(double now) {
  while (!replies_.empty() && replies_.front().Due <= now) {
    Type((replies_.front().Identity ? identity_ : "") + "\x1b[0n");
    replies_.erase(replies_.begin());
  }
}

std::string PtySession::Read(const std::string& text, int quietMs, int maxMs) {
  std::string out;
  double start = Seconds(), end = start + maxMs / 1000.0, lastOutput = start;
  for (;;) {
    double now = Seconds();
    Answer(now);
    bool seen = text.empty() ? !out.empty() : out.find(text) != std::string::npos;
    double until = seen ? std::min(end, lastOutput + quietMs / 1000.0) : end;
    if (!replies_.empty()) until = std::min(until, replies_.front().Due);
    if (now >= end || (seen && now >= lastOutput + quietMs / 1000.0)) break;
    pollfd p = {fd_, POLLIN, 0};
    int wait = static_cast<int>((until - now) * 1000) + 1;
    if (poll(&p, 1, wait) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;                  // the program and its children are gone
    lastOutput = Seconds();
    out.append(buffer, static_cast<size_t>(n));
    seen_.append(buffer, static_cast<size_t>(n));
    for (size_t at; (at = seen_.find(kRequest)) != std::string::npos;) {
      ++requests_;
      bool identity = at >= kAskWhatItIs.size() &&
                      seen_.compare(at - kAskWhatItIs.size(), kAskWhatItIs.size(), kAskWhatItIs) == 0;
      seen_.erase(0, at + sizeof kRequest - 1);
      if (answerAfter_ >= 0) replies_.push_back({lastOutput + answerAfter_, identity});
    }
    if (seen_.size() > 16) seen_.erase(0, seen_.size() - 16);
  }
  return out;
}

bool PtySession::Type(const std::string& bytes) {
  return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool PtySession::Resize(int columns, int rows) {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return ioctl(fd_, TIOCSWINSZ, &size) == 0;
}

int PtySession::Stop() {
  if (pid_ > 0) {
    if (waitpid(pid_, &status_, WNOHANG) == 0) {
      kill(pid_, SIGTERM);
      // Keeps reading for up to about a second, since a child blocked on a full terminal could not
      // finish.
      for (int i = 0; i < 100 && waitpid(pid_, &status_, WNOHANG) == 0; ++i) Read("", 10, 10);
      // If the loop has already reaped the child, waitpid gives -1 here, not 0, and no SIGKILL is
      // sent.
      if (waitpid(pid_, &status_, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
      }
    }
    // Lets the destructor follow an explicit Stop: a second call signals nothing and returns the
    // stored raw wait status.
    pid_ = -1;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return status_;
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
