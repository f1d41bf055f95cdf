// The terminal backend of the emulated PC: the PC's screen, keyboard, mouse
// and speaker on the controlling terminal (/dev/tty), tying together the
// terminal's capabilities (term_caps.h), the input queue (term_input.h) and
// the writer. One instance lives for the whole process, from boot to exit.
// Also the tty and signal helpers it is built on (terminal_tty.cpp,
// terminal_signals.cpp).
#pragma once
#include <string>

#include "platform/pc/backend.h"
#include "platform/term/term_caps.h"
#include "platform/term/term_input.h"
#include "platform/term/term_writer.h"

class TerminalBackend : public PcBackend {
 public:
  // Checks TERM and the terminal, puts it in raw mode and asks it what it
  // is; its answer is taken when first needed, so the program starts
  // meanwhile. The alternate screen comes with the first frame. On failure
  // prints "<program>: <reason>" and ends with status 2.
  void Start(const char* programName);
  bool MouseCapable();

  void Pump(int waitMs) override;
  void Present() override;
  double Now() override;
  double Uptime() override;
  void LocalTime(int32_t time, DosDateTime* out) override;
  void Speaker(uint16_t frequency) override;
  void Delay(uint16_t milliseconds) override;
  void WriteStdout(const char* text) override;
  void WriteStderr(const char* text) override;
  [[noreturn]] void Exit(int status) override;
  [[noreturn]] void Abort(const char* text, int status) override;

  // Gives the terminal back as it was (idempotent); used by every way out.
  void Leave(bool drain);
  // Writes the program's standard output text, then its standard error
  // text, both kept while the screen was up.
  void FlushStdout();

 private:
  [[noreturn]] void Refuse(const std::string& reason);
  [[noreturn]] void Lost(const char* what);
  void Enter();
  std::string Show();
  std::string LeaveText(bool mouseOff) const;
  void TakeWhatItIs();
  void Settle();
  void AwaitFirstReply(double until);
  void TakeSize();
  void AskFor80x25();
  int HandleSignals();
  void Suspend();
  bool ReadInput(int timeoutMs, bool* lost);
  void Overflowed(const TermInput::Overflow& overflow);
  void Break();
  int Deliver();
  void AskStatus(const std::string& before = "");
  bool AwaitReplies(int replies, double until);
  void DrainInput(bool ask, const std::string& first);
  void Send(const std::string& text);
  bool TooSmall() const { return !place_.Fits; }
  TermOptions Options() const;

  std::string program_ = "quinmox";
  TermCapabilities caps_;
  TermInput input_;
  TermWriter writer_;
  bool shown_ = false;                     // the screen is set up: a frame went out
  bool settled_ = false;                   // the answer to the start's question is taken
  bool active_ = false, leaving_ = false, lost_ = false, noticeShown_ = false, speakerOn_ = false;
  int columns_ = 80, rows_ = 25;
  TermPlacement place_;                    // where the screen sits on the terminal
  int askedColumns_ = 0, askedRows_ = 0;   // size before we asked for 80x25
  int setColumns_ = 0, setRows_ = 0;       // the size we asked for
  int buttons_ = 0;                        // mouse buttons as last handed to the PC
  bool pointerSeen_ = false;               // the terminal has reported a mouse position
  bool pointerNews_ = false;               // ... since the last frame, for the first time
  int asked_ = 0;                          // status requests sent
  double askedAt_ = 0;                     // when the first went out
  std::string stdout_, stderr_;
};

// ---- Controlling terminal (terminal_tty.cpp) --------------------------------
// Opens /dev/tty and saves its modes; "" on success, else the reason.
std::string TtyOpen();
bool TtyRawMode();                       // raw input, no output processing
void TtyRestoreMode();                   // the modes saved by TtyOpen
int TtyFd();
bool TtyWrite(const std::string& text);  // all of it; false when the terminal is gone
// Reads what is waiting: bytes (>0), 0 for nothing, -1 when the terminal is gone.
int TtyRead(unsigned char* buffer, int size);
bool TtyInputWaiting();                  // input is there to read now
bool TtyWaitInput(int timeoutMs);        // until input (or hang-up) comes, at most timeoutMs
void TtyDiscardInput();                  // what the terminal sent that is not read yet
bool TtySize(int* columns, int* rows);
// While the screen is up, text written to a terminal on stderr is kept in
// memory (an anonymous memory file) and printed when StderrRelease gives
// stderr back.
void StderrCapture();
void StderrRelease();
// What a signal handler writes to give the terminal back, prepared ahead.
void TtySetEmergencyText(const std::string& text);
void TtyEmergencyRestore();              // async-signal-safe; once only
bool WriteAll(int fd, const char* data, size_t length);   // all of it; async-signal-safe

// ---- What is remembered of the terminal between runs (terminal_memory.cpp)
bool TtyKnownSilent();                   // it did not answer a status request before
void TtyRememberSilent();

// ---- Signals (terminal_signals.cpp) -----------------------------------------
struct SignalNews {
  bool Resized = false, Continued = false, Suspend = false;
  int Interrupts = 0;                    // SIGINT from outside: Ctrl-Break
  int End = 0;                           // SIGTERM or SIGHUP: end in order
};
void SignalsInstall();
void SignalsRemove();
void SignalsAtExit();   // the process ends: the handlers are left as they are
int SignalWakeFd();                      // readable when a signal came
SignalNews SignalsTake();
