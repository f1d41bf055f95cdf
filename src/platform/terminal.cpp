// The terminal backend: the PC's screen drawn by the writer, host input
// decoded into PC keys and mouse events, and every way out giving the
// terminal back as it was.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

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

// A plain exit() from anywhere still gives the terminal back.
void LeaveAtExit() {
  if (Active == nullptr) return;
  Active->Leave(false);
  Active->FlushStdout();
}

std::string MouseOffText() { return "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"; }

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// How long a lone Esc waits for the rest of a sequence: TermEscapeWait, or
// ESCDELAY milliseconds (the curses convention) for links slower than it.
double EscapeTimeout() {
  const char* text = std::getenv("ESCDELAY");
  long ms = text ? std::strtol(text, nullptr, 10) : 0;   // saturates, never overflows
  if (ms <= 0) return TermEscapeWait;
  return (ms < 5 ? 5 : ms > 1000 ? 1000 : ms) / 1000.0;
}

bool EnvIs(const char* value, const char* const* names) {
  for (; *names; ++names)
    if (strcasecmp(value, *names) == 0) return true;
  return false;
}

// QMX_REP=0 (off, no) turns REP off; 1 (on, yes) turns it on where the table
// has none. Anything else keeps the table's choice.
TermRep ChooseRep(TermRep fromTable) {
  static const char* const kOff[] = {"0", "off", "no", nullptr};
  static const char* const kOn[] = {"1", "on", "yes", nullptr};
  const char* text = std::getenv("QMX_REP");
  if (text == nullptr) return fromTable;
  if (EnvIs(text, kOff)) return TermRep::None;
  if (EnvIs(text, kOn) && fromTable == TermRep::None) return TermRep::Any;
  return fromTable;
}

// QMX_CHARSET (utf-8, vt100, ascii) forces the character set; otherwise a
// UTF-8 locale gets UTF-8 and any other the line-drawing set where the
// terminal has one, else ASCII.
TermCharset ChooseCharset(bool lineDrawing) {
  static const char* const kUtf8[] = {"utf-8", "utf8", nullptr};
  static const char* const kLine[] = {"vt100", nullptr};
  static const char* const kAscii[] = {"ascii", nullptr};
  const char* text = std::getenv("QMX_CHARSET");
  if (text && EnvIs(text, kUtf8)) return TermCharset::Utf8;
  if (text && EnvIs(text, kLine)) return TermCharset::LineDrawing;
  if (text && EnvIs(text, kAscii)) return TermCharset::Ascii;
  if (TermLocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")))
    return TermCharset::Utf8;
  return lineDrawing ? TermCharset::LineDrawing : TermCharset::Ascii;
}

// Waits until the tty has input or a signal came, at most timeoutMs (-1: no limit).
void WaitForInput(int timeoutMs) {
  pollfd fds[2] = {{TtyFd(), POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  poll(fds, SignalWakeFd() >= 0 ? 2 : 1, timeoutMs);
}

}  // namespace

// ---- Start and the ways out ---------------------------------------------

void TerminalBackend::Refuse(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), reason.c_str());
  std::exit(2);
}

// Terminal families that cannot do what xterm does: the Linux console has
// no mouse reports, no DECSCUSR, no alternate screen and no window sizes;
// old VTs and ANSI consoles have 8 colours.
void TerminalBackend::ChooseCapabilities(const char* term) {
  family_ = TermFamilyOf(term);
  bool console = family_ == TermFamily::Linux;
  bool vt = StartsWith(term, "vt") || StartsWith(term, "ansi") || StartsWith(term, "cons");
  mouse_ = !console && !vt;
  eightColours_ = console || vt;
  cursorStyle_ = console ? TermCursorStyle::LinuxConsole
               : vt ? TermCursorStyle::None : TermCursorStyle::Decscusr;
  xtermControls_ = !console && !vt;
  // TERM=screen* is tmux when TMUX is set, unless GNU screen (STY) runs too:
  // which one is inside cannot be told, and screen has no REP.
  const char* tmux = std::getenv("TMUX");
  const char* screen = std::getenv("STY");
  bool inTmux = tmux != nullptr && *tmux != 0 && (screen == nullptr || *screen == 0);
  TermTypeTraits traits = TermTypeTraitsOf(term, inTmux);
  rep_ = ChooseRep(traits.Rep);
  charset_ = ChooseCharset(traits.LineDrawing);
  decoder_ = TermDecoder(family_, EscapeTimeout(), charset_ == TermCharset::Utf8);
}

void TerminalBackend::Start(const char* programName) {
  if (programName && *programName) program_ = programName;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) Refuse("no terminal: TERM is not set");
  if (std::strcmp(term, "dumb") == 0) Refuse("the terminal (TERM=dumb) cannot show a full screen");
  std::string failure = TtyOpen();
  if (!failure.empty()) Refuse(failure);
  ChooseCapabilities(term);
  SignalsInstall();
  if (!TtyRawMode()) Refuse("cannot put the terminal in raw mode");
  Active = this;
  std::atexit(LeaveAtExit);
  TtySize(&columns_, &rows_);
  Enter();
  AskFor80x25();
}

std::string TerminalBackend::EnterText() const {
  if (!xtermControls_) return "\x1b[?7l";                       // autowrap off
  std::string text = "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l";  // alt screen, meta sends ESC
  // Any-motion tracking, so the pointer follows the mouse and movement ends
  // the blanker; button-motion first for terminals that lack it.
  if (mouse_) text += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  return text;
}

std::string TerminalBackend::LeaveText() const {
  bool shifted = charset_ == TermCharset::LineDrawing || rep_ == TermRep::Ascii;
  std::string text = shifted ? "\x0f\x1b[0m" : "\x1b[0m";   // G0 back in
  if (cursorStyle_ == TermCursorStyle::Decscusr) text += "\x1b[0 q";
  if (cursorStyle_ == TermCursorStyle::LinuxConsole) text += "\x1b[?0c";
  text += "\x1b[?25h\x1b[?7h";
  if (!xtermControls_) return text + "\x1b[H\x1b[2J";          // no alternate screen to leave
  if (mouse_) text += MouseOffText();
  text += "\x1b[?1036r\x1b[?1049l";
  // The size goes back only while it is still the one we set: a window the
  // user resized, or a terminal that refused, keeps its size.
  if (askedColumns_ > 0 && columns_ == setColumns_ && rows_ == setRows_) {
    text += "\x1b[8;" + std::to_string(askedRows_) + ";" + std::to_string(askedColumns_) + "t";
  }
  return text;
}

void TerminalBackend::Enter() {
  StderrCapture();
  leaving_ = false;
  Send(EnterText());
  writer_.Invalidate();
  noticeShown_ = false;
  active_ = true;
  TtySetEmergencyText(LeaveText());
}

// Most emulators start at 80x24: an xterm-compatible one is asked for 80x25
// (keeping a larger width or height) and gets its size back at exit.
void TerminalBackend::AskFor80x25() {
  if (!TooSmall() || !xtermControls_ || family_ == TermFamily::Screen) return;
  askedColumns_ = columns_;
  askedRows_ = rows_;
  setColumns_ = columns_ > 80 ? columns_ : 80;
  setRows_ = rows_ > 25 ? rows_ : 25;
  Send("\x1b[8;" + std::to_string(setRows_) + ";" + std::to_string(setColumns_) + "t");
  for (double until = Monotonic() + 0.3; Monotonic() < until;) {   // let it answer
    WaitForInput(50);
    if (SignalsTake().Resized && TtySize(&columns_, &rows_) && !TooSmall()) break;
  }
  TtySetEmergencyText(LeaveText());
}

// Asks for a status report and throws away input until it comes: keys
// typed and mouse reports sent while leaving must not reach the shell.
void TerminalBackend::DrainInput() {
  Send("\x1b[5n");
  TermDecoder decoder(family_);
  std::vector<TermEvent> events;
  unsigned char buffer[512];
  for (double until = Monotonic() + 0.3; Monotonic() < until;) {
    WaitForInput(20);
    int n = TtyRead(buffer, sizeof buffer);
    if (n < 0) return;
    decoder.Feed(buffer, static_cast<size_t>(n), Monotonic(), &events);
    for (const TermEvent& e : events)
      if (e.Kind == TermEventKind::StatusOk) return;
    events.clear();
  }
}

void TerminalBackend::Leave(bool drain) {
  if (!active_) return;
  active_ = false;
  leaving_ = true;
  if (!lost_ && mouse_) Send(MouseOffText());
  TtySize(&columns_, &rows_);           // a resize not yet taken decides the give-back
  if (!lost_ && drain) DrainInput();
  if (!lost_) Send(LeaveText());
  TtyRestoreMode();
  TtySetEmergencyText("");
  StderrRelease();
}

void TerminalBackend::Exit(int status) {
  Leave(true);
  SignalsRemove();
  int column, row, start, end;
  PcCursorInfo(&column, &row, &start, &end);
  std::string screen = TermScreenText(PcActivePage(), row, charset_);
  if (!lost_) TtyWrite(screen);
  FlushStdout();
  Active = nullptr;
  std::exit(status);
}

// The terminal is gone (hang-up, end of input): nothing more can be shown
// or read, so the program ends in order with status 1.
void TerminalBackend::Lost(const char* what) {
  Leave(false);                         // as far as the terminal still takes it
  SignalsRemove();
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
  TtySize(&columns_, &rows_);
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
    Send(EnterText());
    writer_.Invalidate();
    noticeShown_ = false;
  }
  if (news.Resized || news.Continued || news.Suspend) {
    TtySize(&columns_, &rows_);
    if (active_) TtySetEmergencyText(LeaveText());   // the give-back depends on the size
    writer_.Invalidate();
    noticeShown_ = false;
    Present();
  }
  for (int i = 0; i < news.Interrupts; ++i) PcCtrlBreak();   // kill -INT: Ctrl-Break
  return news.Interrupts;
}

// ---- Input ------------------------------------------------------------------

// The decoder's clock: host time that stands still while input waits
// unread, so the end of a pass never cuts a sequence that was all there.
double TerminalBackend::DecoderNow() const { return (backlog_ ? readAt_ : Monotonic()) - held_; }

// One pass: at most kPassBytes of what is waiting, decoded into the queue.
bool TerminalBackend::ReadInput(int timeoutMs, bool* lost) {
  if (timeoutMs != 0) WaitForInput(timeoutMs);
  if (backlog_) held_ += Monotonic() - readAt_;
  backlog_ = false;
  unsigned char buffer[kPassBytes];
  int n = TtyRead(buffer, sizeof buffer);
  if (n < 0) *lost = true;
  if (n <= 0) return false;
  readAt_ = Monotonic();
  decoder_.Feed(buffer, static_cast<size_t>(n), DecoderNow(), &decoded_);
  QueueDecoded();
  backlog_ = TtyInputWaiting();   // left over, or came during the pass (a drop tone)
  return true;
}

// Keys, mouse reports and breaks go into the queue; reports are not the
// PC's business. Past the cap a key is dropped (with the PC's error tone)
// and a break is taken at once; of the mouse only the latest state is kept
// (until it is handed on, later ones replace it), to follow when the queue
// is empty, so no button stays down.
void TerminalBackend::QueueDecoded() {
  for (const TermEvent& e : decoded_) {
    bool mouse = e.Kind == TermEventKind::Mouse;
    if (!mouse && e.Kind != TermEventKind::Key && e.Kind != TermEventKind::Break) continue;
    if (mouse && (hasLateMouse_ || queue_.size() >= kQueueCap)) {
      lateMouse_ = e;
      hasLateMouse_ = true;
    } else if (queue_.size() < kQueueCap) {
      queue_.push_back(e);
    } else if (e.Kind == TermEventKind::Break) {
      PcCtrlBreak();
    } else {
      PcInputDropped();
    }
  }
  decoded_.clear();
}

// The next event for the PC: the queue's front, then a kept mouse state.
bool TerminalBackend::TakeEvent(TermEvent* e) {
  if (!queue_.empty()) {
    *e = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (!hasLateMouse_) return false;
  *e = lateMouse_;
  hasLateMouse_ = false;
  return true;
}

// Hands queued events to the PC in order; keys and mouse while the screen
// is too small to be seen are dropped. A change of the mouse buttons ends the
// batch: a press and its release read together would set and clear the
// program's click flag before it polls, so the rest waits for the next Pump.
// Returns how many reached the PC.
int TerminalBackend::Deliver() {
  int delivered = 0;
  bool buttonsChanged = false;
  TermEvent e;
  while (!buttonsChanged && TakeEvent(&e)) {
    if (e.Kind == TermEventKind::Break) {
      PcCtrlBreak();
    } else if (e.Kind == TermEventKind::Key && !TooSmall()) {
      PcQueueKey(e.Char, e.Scan);
    } else if (e.Kind == TermEventKind::Mouse && mouse_ && !TooSmall()) {
      PcMouseInput(e.X, e.Y, e.Buttons);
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
  for (bool first = true;; first = false) {
    int breaks = HandleSignals();
    double now = Monotonic();
    double left = decoder_.TimeLeft(DecoderNow());
    int wait = first ? 0 : waitMs < 0 ? -1 : static_cast<int>(std::ceil((deadline - now) * 1000));
    if (!first && left >= 0 && (wait < 0 || left * 1000 < wait))
      wait = static_cast<int>(std::ceil(left * 1000));
    bool lost = false;
    ReadInput(wait < 0 ? -1 : wait, &lost);
    decoder_.Expire(DecoderNow(), &decoded_);
    QueueDecoded();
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
  options.EightColours = eightColours_;
  options.CursorStyle = cursorStyle_;
  options.Charset = charset_;
  options.Rep = rep_;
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
  if (TooSmall()) {
    if (!noticeShown_) Send(writer_.SmallNotice(Options()));
    noticeShown_ = true;
    return;
  }
  noticeShown_ = false;
  TermView view;
  view.Cells = PcActivePage();
  view.Blink = PcBlinkEnabled();
  PcCursorInfo(&view.CursorColumn, &view.CursorRow, &view.CursorStart, &view.CursorEnd);
  // Until the terminal reports where the mouse is, the driver's position is
  // not the user's: a pointer drawn there would be a stray cell.
  view.PointerShown = mouse_ && pointerSeen_ && PcPointerShown(&view.PointerX, &view.PointerY);
  Send(writer_.Frame(view, Options()));
}

// ---- Time, speaker, standard output ----------------------------------------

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
