// What the terminal can do: which terminal types take REP and the VT100
// line-drawing set (one table keyed by TERM), whether the locale asks for
// UTF-8, the overrides, and the set-up and give-back text that follows.
#include "platform/term/term_caps.h"

#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"

namespace {

struct TypeRow {
  const char* Prefix;   // TERM starts with it; the first row that fits counts
  TermRep Rep;
  bool LineDrawing;
};

constexpr TypeRow kTypes[] = {
    // xterm's control sequence list has REP for any character; the emulators
    // that call themselves xterm* (kitty, ghostty, VTE, Windows Terminal)
    // repeat any character too. An older one that lacks it: QMX_REP=0.
    {"xterm", TermRep::Any, true},
    // foot's control sequence list (foot-ctlseqs) has REP.
    {"foot", TermRep::Any, true},
    // tmux 3.3 repeats only one-byte characters (later versions any).
    {"tmux", TermRep::Ascii, true},
    // GNU screen's list of control sequences has no REP.
    {"screen", TermRep::None, true},
    // The Linux console has no REP; its G1 set is line drawing.
    {"linux", TermRep::None, true},
    // ANSI consoles draw their own code page and have no VT100 graphics.
    {"ansi", TermRep::None, false},
    {"cons", TermRep::None, false},
};

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Set(const char* value) { return value != nullptr && *value != 0; }

bool OneOf(const char* value, const char* const* names) {
  for (; *names; ++names)
    if (SameIgnoringCase(value, *names)) return true;
  return false;
}

// QMX_REP=0 (off, no) turns REP off; 1 (on, yes) turns it on where the table
// has none. Anything else keeps the table's choice.
TermRep ChooseRep(const char* text, TermRep fromTable) {
  static const char* const kOff[] = {"0", "off", "no", nullptr};
  static const char* const kOn[] = {"1", "on", "yes", nullptr};
  if (text == nullptr) return fromTable;
  if (OneOf(text, kOff)) return TermRep::None;
  if (OneOf(text, kOn) && fromTable == TermRep::None) return TermRep::Any;
  return fromTable;
}

// QMX_CHARSET (utf-8, vt100, ascii) forces the character set; otherwise a
// UTF-8 locale gets UTF-8 and any other the line-drawing set where the
// terminal has one, else ASCII.
TermCharset ChooseCharset(const TermEnvironment& env, bool lineDrawing) {
  static const char* const kUtf8[] = {"utf-8", "utf8", nullptr};
  static const char* const kLine[] = {"vt100", nullptr};
  static const char* const kAscii[] = {"ascii", nullptr};
  if (env.Charset && OneOf(env.Charset, kUtf8)) return TermCharset::Utf8;
  if (env.Charset && OneOf(env.Charset, kLine)) return TermCharset::LineDrawing;
  if (env.Charset && OneOf(env.Charset, kAscii)) return TermCharset::Ascii;
  if (TermLocaleIsUtf8(env.LcAll, env.LcCtype, env.Lang)) return TermCharset::Utf8;
  return lineDrawing ? TermCharset::LineDrawing : TermCharset::Ascii;
}

// How long a lone Esc waits for the rest of a sequence: TermEscapeWait, or
// ESCDELAY milliseconds (the curses convention) for links slower than it.
double EscapeTimeout(const char* text) {
  long ms = text ? std::strtol(text, nullptr, 10) : 0;   // saturates, never overflows
  if (ms <= 0) return TermEscapeWait;
  return (ms < 5 ? 5 : ms > 1000 ? 1000 : ms) / 1000.0;
}

}  // namespace

TermTypeTraits TermTypeTraitsOf(const char* term) {
  TermTypeTraits traits;
  if (term == nullptr) return traits;
  for (const TypeRow& row : kTypes) {
    if (!StartsWith(term, row.Prefix)) continue;
    traits.Rep = row.Rep;
    traits.LineDrawing = row.LineDrawing;
    break;
  }
  return traits;
}

// The codeset of a locale name language_TERRITORY.CODESET@modifier; a name
// without one ("C", "POSIX", "de_DE") is not UTF-8.
bool TermLocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = lcAll && *lcAll ? lcAll : lcCtype && *lcCtype ? lcCtype : lang;
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  if (dot == nullptr) return false;
  std::string codeset;
  for (const char* c = dot + 1; *c && *c != '@'; ++c) {
    if (*c != '-' && *c != '_') codeset.push_back(LowerAscii(*c));
  }
  return codeset == "utf8";
}

// Terminal families that cannot do what xterm does: the Linux console has
// no mouse reports, no DECSCUSR, no alternate screen and no window sizes;
// old VTs and ANSI consoles have 8 colours.
TermCapabilities TermChooseCapabilities(const TermEnvironment& env, TermKnown known) {
  // With TMUX set the terminal is tmux whatever TERM says, unless GNU screen
  // (STY) runs too: which one is inside cannot be told, and screen has no REP.
  bool tmux = Set(env.Tmux) && !Set(env.Sty);
  const char* term = TermTypeOfKnown(known);
  if (term == nullptr) term = tmux ? "tmux" : env.Term ? env.Term : "";
  TermCapabilities caps;
  caps.Family = TermFamilyOf(term);
  bool console = caps.Family == TermFamily::Linux;
  bool vt = StartsWith(term, "vt") || StartsWith(term, "ansi") || StartsWith(term, "cons");
  caps.Mouse = !console && !vt;
  caps.EightColours = console || vt;
  caps.NoColour = Set(env.NoColor);
  caps.CursorStyle = console ? TermCursorStyle::LinuxConsole
                   : vt ? TermCursorStyle::None : TermCursorStyle::Decscusr;
  caps.XtermControls = !console && !vt;
  TermTypeTraits traits = TermTypeTraitsOf(term);
  caps.Rep = ChooseRep(env.Rep, traits.Rep);
  caps.Charset = ChooseCharset(env, traits.LineDrawing);
  caps.EscapeTimeout = EscapeTimeout(env.EscDelay);
  return caps;
}

std::string TermAskText() { return "\x1b[>0q\x1b[>c"; }

std::string TermEnterText(const TermCapabilities& caps) {
  if (!caps.XtermControls) return "\x1b[?7l";                     // autowrap off
  std::string text = "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l";  // alt screen, meta sends ESC
  // Any-motion tracking, so the pointer follows the mouse and movement ends
  // the blanker; button-motion first for terminals that lack it.
  if (caps.Mouse) text += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  return text;
}

std::string TermMouseOffText() { return "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"; }

std::string TermLeaveText(const TermCapabilities& caps, bool mouseOff, int columns, int rows) {
  bool shifted = caps.Charset == TermCharset::LineDrawing || caps.Rep == TermRep::Ascii;
  std::string text = shifted ? "\x0f\x1b[0m" : "\x1b[0m";   // G0 back in
  if (caps.CursorStyle == TermCursorStyle::Decscusr) text += "\x1b[0 q";
  if (caps.CursorStyle == TermCursorStyle::LinuxConsole) text += "\x1b[?0c";
  text += "\x1b[?25h\x1b[?7h";
  if (!caps.XtermControls) return text + "\x1b[H\x1b[2J";        // no alternate screen to leave
  if (caps.Mouse && mouseOff) text += TermMouseOffText();
  text += "\x1b[?1036r\x1b[?1049l";
  if (columns > 0 && rows > 0) text += TermSizeText(columns, rows);
  return text;
}

std::string TermSizeText(int columns, int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}
