// The terminal backend: the PC's screen drawn by the writer, host input
// decoded into PC keys and mouse events, and every way out giving the
// terminal back as it was.
#include "platform/host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TerminalBackend* Active = nullptr;

double Monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The terminal's settings, from the environment the program was started
// with (boot copies it before the terminal starts).
TermEnvironment Settings() {
  TermEnvironment env;
  env.Term = DosGetEnv("TERM");
  env.Tmux = DosGetEnv("TMUX");
  env.Sty = DosGetEnv("STY");
  env.LcAll = DosGetEnv("LC_ALL");
  env.LcCtype = DosGetEnv("LC_CTYPE");
  env.Lang = DosGetEnv("LANG");
  env.Rep = DosGetEnv("QMX_REP");
  env.Charset = DosGetEnv("QMX_CHARSET");
  env.EscDelay = DosGetEnv("ESCDELAY");
  env.NoColor = DosGetEnv("NO_COLOR");
  return env;
}

// A plain exit() from anywhere still gives the terminal back.
void LeaveAtExit() {
  if (Active == nullptr) return;
  Active->Leave(false);
  Active->FlushStdout();
}

// Waits until the tty has input or a signal came, at most timeoutMs (-1: no
// limit); false when the wait ran out with nothing from the tty.
bool WaitForInput(int timeoutMs) {
  pollfd fds[2] = {{TtyFd(), POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  return poll(fds, SignalWakeFd() >= 0 ? 2 : 1, timeoutMs) != 0 && fds[0].revents != 0;
}

}  // namespace

// ---- Start and the ways out ---------------------------------------------

void TerminalBackend::Refuse(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), reason.c_str());
  std::exit(2);
}

void TerminalBackend::Start(const char* programName) {
  if (programName && *programName) program_ = programName;
  const char* term = DosGetEnv("TERM");
  if (term == nullptr || *term == 0) Refuse("no terminal: TERM is not set");
  if (std::strcmp(term, "dumb") == 0) Refuse("the terminal (TERM=dumb) cannot show a full screen");
  std::string failure = TtyOpen();
  if (!failure.empty()) Refuse(failure);
  caps_ = TermChooseCapabilities(Settings());
  input_ = TermInput(TermDecoder(caps_.Family, caps_.EscapeTimeout, caps_.Charset == TermCharset::Utf8));
  SignalsInstall();
  if (!TtyRawMode()) Refuse("cannot put the terminal in raw mode");
  TtyDiscardInput();   // typed before the program started: meant for what ran before
  Active = this;
  stdout_.reserve(4096);   // the exit message is kept without taking memory then
  stderr_.reserve(4096);
  std::atexit(LeaveAtExit);
  TakeSize();
  Enter();
  if (!TtyKnownSilent()) AskStatus(TermAskText());   // answered while the program starts
}

// The start's question answered (or its first wait over), and then the
// size asked for: once, before the first frame.
void TerminalBackend::Settle() {
  if (settled_) return;
  settled_ = true;
  if (asked_ > 0) TakeWhatItIs();
  AskFor80x25();
}

// Every terminal a reply names has mouse reports, so a mouse found by TERM
// needs no answer; without one, the answer may still bring it.
bool TerminalBackend::MouseCapable() {
  if (!caps_.Mouse) Settle();
  return caps_.Mouse;
}

// The terminal's size, and so where the screen sits on it.
void TerminalBackend::TakeSize() {
  TtySize(&columns_, &rows_);
  place_ = TermPlace(columns_, rows_);
  input_.Place(place_);
}

// The size goes back only while it is still the one we set: a window the
// user resized, or a terminal that refused, keeps its size.
std::string TerminalBackend::LeaveText(bool mouseOff) const {
  bool sizeBack = askedColumns_ > 0 && columns_ == setColumns_ && rows_ == setRows_;
  if (!shown_) return sizeBack ? TermSizeText(askedColumns_, askedRows_) : "";   // only the size was set
  return TermLeaveText(caps_, mouseOff, sizeBack ? askedColumns_ : 0, sizeBack ? askedRows_ : 0);
}

// The screen itself (alternate screen, modes, mouse) is set up with the
// first frame: until then the user's terminal shows nothing new.
void TerminalBackend::Enter() {
  StderrCapture();
  leaving_ = false;
  writer_.Invalidate();
  noticeShown_ = false;
  shown_ = false;
  active_ = true;
  TtySetEmergencyText(LeaveText(true));
}

// The set-up text, to go out in one write with the first frame.
std::string TerminalBackend::Show() {
  shown_ = true;
  TtySetEmergencyText(LeaveText(true));   // before it is sent: a signal meanwhile still leaves it
  return TermEnterText(caps_);
}

// Most emulators start at 80x24: an xterm-compatible one is asked for 80x25
// (keeping a larger width or height) and gets its size back at exit. One
// that stays at 24 rows shows all but the screen's top row.
void TerminalBackend::AskFor80x25() {
  bool below = columns_ < TermScreenColumns || rows_ < TermScreenRows;
  if (!below || !caps_.XtermControls || caps_.Family == TermFamily::Screen) return;
  askedColumns_ = columns_;
  askedRows_ = rows_;
  setColumns_ = columns_ > 80 ? columns_ : 80;
  setRows_ = rows_ > 25 ? rows_ : 25;
  Send(TermSizeText(setColumns_, setRows_));
  for (double until = Monotonic() + 0.3; Monotonic() < until && !lost_;) {   // let it answer
    ReadInput(50, &lost_);              // what is typed meanwhile is kept
    if (!SignalsTake().Resized) continue;
    TakeSize();
    if (columns_ >= TermScreenColumns && rows_ >= TermScreenRows) break;
  }
  TtySetEmergencyText(LeaveText(true));
}

// ---- Status requests ---------------------------------------------------------
// No reply to a request may be left for the next reader of the terminal (the
// shell, a launched command). The program asks once at start, unless the
// terminal is known not to answer; every reply is waited for at exit, the
// input before it thrown away. A terminal that sent mouse reports is asked
// again at exit, after the mouse is switched off, so that no report still on
// its way reaches the shell either; one without them that has answered has
// nothing more to send, and its input is only thrown away. A terminal that
// has not answered by the end is given a little longer, then remembered as
// one that does not, and never asked again.

constexpr double kAnswerWait = 2.0;      // for the replies of a terminal that answers
constexpr double kFirstAnswerWait = 1.0; // from the first request, for one not known yet
constexpr double kLastAnswerWait = 0.3;  // ... and at least this long at the end

void TerminalBackend::AskStatus(const std::string& before) {
  if (asked_++ == 0) askedAt_ = Monotonic();
  Send(before + "\x1b[5n");
}

// The terminal was asked what it is, with a status request whose reply
// comes last, and what it answers decides what it can do before TERM does,
// the size request included. One that has not answered within the first
// wait keeps the choice by TERM.
void TerminalBackend::TakeWhatItIs() {
  AwaitFirstReply(askedAt_ + kFirstAnswerWait);
  if (input_.StatusReports() == 0) return;
  caps_ = TermChooseCapabilities(Settings(), input_.Terminal());
  TtySetEmergencyText(LeaveText(true));
}

// Reads until the first status reply or `until`; keys and mouse reports
// that come meanwhile stay queued for the PC.
void TerminalBackend::AwaitFirstReply(double until) {
  while (input_.StatusReports() == 0 && !lost_) {
    double left = until - Monotonic();
    if (left <= 0) return;
    TtyWaitInput(static_cast<int>(std::ceil(left * 1000)));
    ReadInput(0, &lost_);
  }
}

// Reads and throws away input until `replies` status replies have come in
// all; false when the time ran out first or the terminal is gone.
bool TerminalBackend::AwaitReplies(int replies, double until) {
  unsigned char buffer[512];
  TermEvent e;
  while (input_.StatusReports() < replies) {
    double left = until - Monotonic();
    if (left <= 0) return false;
    TtyWaitInput(static_cast<int>(std::ceil(left * 1000)));
    int n = TtyRead(buffer, sizeof buffer);
    if (n < 0) {
      lost_ = true;
      return false;
    }
    if (n > 0) input_.Feed(buffer, static_cast<size_t>(n), Monotonic(), false);
    while (input_.Take(&e)) {}
  }
  return true;
}

// `ask`: leaving for good, so the input typed meanwhile goes too. `first`
// goes out first (the mouse switched off), with the request when there is one.
void TerminalBackend::DrainInput(bool ask, const std::string& first) {
  TermEvent e;
  while (input_.Take(&e)) {}
  bool askNow = ask && asked_ > 0 && input_.StatusReports() >= asked_ && !first.empty();
  if (!askNow) Send(first);
  if (asked_ > 0 && input_.StatusReports() == 0) {   // not known yet: does it answer?
    double now = Monotonic();
    double until = std::max(now + kLastAnswerWait, askedAt_ + kFirstAnswerWait);
    if (!AwaitReplies(1, until)) {
      if (lost_) return;
      TtyRememberSilent();
      TtyDiscardInput();
      return;
    }
  }
  bool nothingToCome = asked_ == 0 || (first.empty() && input_.StatusReports() >= asked_);
  if (nothingToCome) {
    if (ask) TtyDiscardInput();
    return;
  }
  if (ask) AskStatus(askNow ? first : "");
  AwaitReplies(asked_, Monotonic() + kAnswerWait);
}

void TerminalBackend::Leave(bool drain) {
  if (!active_) return;
  active_ = false;
  leaving_ = true;
  TakeSize();                           // a resize not yet taken decides the give-back
  // The mouse off first, so that the drain sees no more reports.
  if (!lost_) DrainInput(drain, shown_ && caps_.Mouse ? TermMouseOffText() : "");
  if (!lost_) Send(LeaveText(false));
  TtyRestoreMode();
  TtySetEmergencyText("");
  StderrRelease();
}

void TerminalBackend::Exit(int status) {
  Leave(true);
  SignalsAtExit();
  int column, row, start, end;
  PcCursorInfo(&column, &row, &start, &end);
  std::string screen = TermScreenText(PcActivePage(), row, caps_.Charset);
  if (!lost_) TtyWrite(screen);
  FlushStdout();
  Active = nullptr;
  std::exit(status);
}

// The emergency give-back prepared at every change of the terminal's state,
// then the texts kept and the abort's own, written from where they lie.
void TerminalBackend::Abort(const char* text, int status) {
  TtyEmergencyRestore();
  WriteAll(1, stdout_.data(), stdout_.size());
  WriteAll(1, text, std::strlen(text));
  WriteAll(2, stderr_.data(), stderr_.size());
  _exit(status);
}

// The terminal is gone (hang-up, end of input): nothing more can be shown
// or read, so the program ends in order with status 1.
void TerminalBackend::Lost(const char* what) {
  Leave(false);                         // as far as the terminal still takes it
  SignalsAtExit();
  FlushStdout();
  std::fprintf(stderr, "%s: %s; ending.\n", program_.c_str(), what);
  Active = nullptr;
  std::exit(1);
}

void TerminalBackend::Suspend() {
  Leave(false);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);                       // stops here until continued
  SignalsInstall();
  TtyRawMode();
  Enter();
  TakeSize();
}

// Acts on the signals that came; returns the breaks handed to the PC.
int TerminalBackend::HandleSignals() {
  SignalNews news = SignalsTake();
  if (news.End == SIGHUP) Lost("the terminal hung up");
  if (news.End) {
    alarm(0);
    Leave(true);
    SignalsRemove();
    raise(news.End);                    // dies of SIGTERM as if never caught
    std::exit(1);
  }
  if (news.Suspend) Suspend();
  if (news.Continued && active_) {      // stopped from outside: modes may be gone
    TtyRawMode();
    if (shown_) Send(TermEnterText(caps_));
    writer_.Invalidate();
    noticeShown_ = false;
  }
  if (news.Resized || news.Continued || news.Suspend) {
    TakeSize();
    if (active_) TtySetEmergencyText(LeaveText(true));   // the give-back depends on the size
    writer_.Invalidate();
    noticeShown_ = false;
    Present();
  }
  for (int i = 0; i < news.Interrupts; ++i) PcCtrlBreak();   // kill -INT: Ctrl-Break
  return news.Interrupts;
}

// ---- Input ------------------------------------------------------------------

// One pass: at most a pass's bytes of what is waiting, decoded into the queue.
bool TerminalBackend::ReadInput(int timeoutMs, bool* lost) {
  if (timeoutMs != 0 && !WaitForInput(timeoutMs)) return false;
  input_.StartPass(Monotonic());
  unsigned char buffer[TermInput::kPassBytes];
  int n = TtyRead(buffer, sizeof buffer);
  if (n < 0) *lost = true;
  if (n <= 0) return false;
  // Input left over, or come during the pass, keeps the decoder's clock still.
  Overflowed(input_.Feed(buffer, static_cast<size_t>(n), Monotonic(), TtyInputWaiting()));
  return true;
}

// Past the queue's cap a break is taken at once and a key is dropped with
// the PC's error tone.
void TerminalBackend::Overflowed(const TermInput::Overflow& overflow) {
  for (int i = 0; i < overflow.Breaks; ++i) Break();
  if (overflow.Dropped > 0) PcInputDropped();
}

// Ctrl-C from the terminal: the redraw key, and the user's only repair for
// a screen that something else wrote over (a serial line has no other), so
// the next frame sends the whole screen.
void TerminalBackend::Break() {
  PcCtrlBreak();
  writer_.Invalidate();
}

// Hands queued events to the PC in order; keys and mouse while the screen
// is too small to be seen are dropped, and so are keys that came before the
// first frame: the user typed them at what was shown before. A change of
// the mouse buttons ends the batch: a press and its release read together
// would set and clear the program's click flag before it polls, so the rest
// waits for the next Pump.
// Returns how many reached the PC.
int TerminalBackend::Deliver() {
  int delivered = 0;
  bool buttonsChanged = false;
  TermEvent e;
  while (!buttonsChanged && input_.Take(&e)) {
    if (e.Kind == TermEventKind::Break) {
      Break();
    } else if (e.Kind == TermEventKind::Key && shown_ && !TooSmall()) {
      PcQueueKey(e.Char, e.Scan);
    } else if (e.Kind == TermEventKind::Mouse && caps_.Mouse && !TooSmall()) {
      PcMouseInput(e.X, e.Y, e.Buttons);
      pointerNews_ = pointerNews_ || !pointerSeen_;   // the pointer may be drawn from now on
      pointerSeen_ = true;
      buttonsChanged = e.Buttons != buttons_;
      buttons_ = e.Buttons;
    } else {
      continue;
    }
    ++delivered;
  }
  return delivered;
}

void TerminalBackend::Pump(int waitMs) {
  double deadline = waitMs < 0 ? INFINITY : Monotonic() + waitMs / 1000.0;
  for (;;) {
    int breaks = HandleSignals();
    double now = Monotonic();
    double left = input_.TimeLeft(now);
    int wait = waitMs < 0 ? -1 : std::max(0, static_cast<int>(std::ceil((deadline - now) * 1000)));
    if (left >= 0 && (wait < 0 || left * 1000 < wait)) wait = static_cast<int>(std::ceil(left * 1000));
    if (input_.Waiting()) wait = 0;     // events held back from the last batch go first
    bool lost = false;
    ReadInput(wait, &lost);
    Overflowed(input_.Expire(Monotonic()));
    int delivered = Deliver() + breaks;
    if (lost) {
      lost_ = true;
      Lost("the terminal is gone");
    }
    if (delivered > 0 || waitMs == 0 || Monotonic() >= deadline) return;
  }
}

// ---- Output -------------------------------------------------------------------

TermOptions TerminalBackend::Options() const {
  TermOptions options;
  options.Columns = columns_;
  options.Rows = rows_;
  options.EightColours = caps_.EightColours;
  options.NoColour = caps_.NoColour;
  options.CursorStyle = caps_.CursorStyle;
  options.Charset = caps_.Charset;
  options.Rep = caps_.Rep;
  return options;
}

void TerminalBackend::Send(const std::string& text) {
  if (lost_ || text.empty()) return;
  if (TtyWrite(text)) return;
  lost_ = true;
  if (!leaving_) Lost("the terminal is gone");
}

void TerminalBackend::Present() {
  if (!active_) return;
  Settle();
  std::string setUp = shown_ ? std::string() : Show();
  if (TooSmall()) {
    if (!noticeShown_) Send(setUp + writer_.SmallNotice(Options()));
    noticeShown_ = true;
    return;
  }
  noticeShown_ = false;
  // Nothing to send when the terminal shows the screen as it is: the
  // comparison of the PC's screen with the last one shown is far cheaper
  // than rendering every cell.
  bool changed = PcScreenChanged();
  if (!changed && writer_.Valid() && !pointerNews_) return;
  pointerNews_ = false;
  TermView view;
  view.Cells = PcActivePage();
  view.Blink = PcBlinkEnabled();
  PcCursorInfo(&view.CursorColumn, &view.CursorRow, &view.CursorStart, &view.CursorEnd);
  PcFocusInfo(&view.FocusColumn, &view.FocusRow);
  // Until the terminal reports where the mouse is, the driver's position is
  // not the user's: a pointer drawn there would be a stray cell.
  view.PointerShown = caps_.Mouse && pointerSeen_ && PcPointerShown(&view.PointerX, &view.PointerY);
  Send(setUp + writer_.Frame(view, Options()));
}

// ---- Time, speaker, standard output ----------------------------------------

double TerminalBackend::Uptime() { return Monotonic(); }

double TerminalBackend::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void TerminalBackend::LocalTime(int32_t time, DosDateTime* out) {
  time_t t = time;
  tm parts{};
  localtime_r(&t, &parts);
  *out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min, parts.tm_sec, parts.tm_wday};
}

// A tone that starts rings the terminal bell once.
void TerminalBackend::Speaker(uint16_t frequency) {
  if (frequency != 0 && !speakerOn_) Send("\a");
  speakerOn_ = frequency != 0;
}

void TerminalBackend::Delay(uint16_t milliseconds) {
  timespec rest = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {}
}

void TerminalBackend::WriteStdout(const char* text) { stdout_ += text; }
void TerminalBackend::WriteStderr(const char* text) { stderr_ += text; }

void TerminalBackend::FlushStdout() {
  std::fwrite(stdout_.data(), 1, stdout_.size(), stdout);
  std::fflush(stdout);
  stdout_.clear();
  std::fwrite(stderr_.data(), 1, stderr_.size(), stderr);
  stderr_.clear();
}
