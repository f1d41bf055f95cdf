// Test and benchmark support: a program run in a pseudo-terminal that the
// caller holds as the user's terminal would: it reads what the program
// writes, types at it, and answers status requests (ESC [ 5 n) at once,
// late or never, with what the terminal says it is before the reply when it
// was asked that too. Depends on nothing of the program.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() { Stop(); }

  // Runs argv (argv[0] a path) in `folder` on a new terminal of this size;
  // `env` entries NAME=VALUE set a variable, a bare NAME unsets it.
  bool Start(const std::string& folder, const std::vector<std::string>& argv,
             const std::vector<std::string>& env, int columns = 80, int rows = 25);
  // Seconds after a status request that the terminal answers; negative: never.
  void AnswerAfter(double seconds) { answerAfter_ = seconds; }
  // The replies (version report, device attributes) sent before the status
  // reply to a status request that followed the requests for them.
  void AnswerAs(const std::string& replies) { identity_ = replies; }
  // Reads what the program writes until `text` has been read (from the call
  // on; empty: any output) and then quietMs pass without output, or maxMs
  // pass in all. Returns what this call read.
  std::string Read(const std::string& text, int quietMs, int maxMs);
  bool Type(const std::string& bytes);
  // The terminal takes this size (the program gets SIGWINCH).
  bool Resize(int columns, int rows);
  int StatusRequests() const { return requests_; }
  pid_t Pid() const { return pid_; }
  // Ends the program (SIGTERM, then SIGKILL) if it still runs; its status.
  int Stop();

 private:
  void Answer(double now);

  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = -1;
  double answerAfter_ = 0;
  int requests_ = 0;
  std::string seen_;                  // the output's tail, for requests split over reads
  std::string identity_;
  struct Reply {
    double Due;                       // when the answer is due
    bool Identity;                    // with identity_ before it
  };
  std::vector<Reply> replies_;
};

// How often `part` occurs in `text`, overlapping occurrences counted.
int CountOf(const std::string& text, const std::string& part);
