// What the terminal can do, chosen from what it answered it is, TMUX, TERM,
// the locale and the overrides (QMX_REP, QMX_CHARSET, ESCDELAY, NO_COLOR),
// and the text that sets it up for the screen and gives it back. Pure: the
// caller passes the environment and the answer in.
#pragma once
#include <string>

#include "platform/term/term_decoder.h"
#include "platform/term/term_writer.h"

// What a terminal type takes beyond VT100 text, from one table keyed by
// the type (TERM, or the one the terminal's answer stands for).
struct TermTypeTraits {
  TermRep Rep = TermRep::None;
  bool LineDrawing = true;          // has the VT100 line-drawing set
};
TermTypeTraits TermTypeTraitsOf(const char* term);
// Whether the locale (LC_ALL, else LC_CTYPE, else LANG; nullptr or "" when
// unset) names the UTF-8 character set.
bool TermLocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The environment variables the choice reads; nullptr when unset.
struct TermEnvironment {
  const char* Term = nullptr;
  const char* Tmux = nullptr;
  const char* Sty = nullptr;        // GNU screen's session
  const char* LcAll = nullptr;
  const char* LcCtype = nullptr;
  const char* Lang = nullptr;
  const char* Rep = nullptr;        // QMX_REP
  const char* Charset = nullptr;    // QMX_CHARSET
  const char* EscDelay = nullptr;   // ESCDELAY
  const char* NoColor = nullptr;    // NO_COLOR: set and not empty, no colours
};

struct TermCapabilities {
  TermFamily Family = TermFamily::Xterm;
  bool Mouse = true;                // mouse reports
  bool EightColours = false;
  bool NoColour = false;
  bool XtermControls = true;        // alternate screen, window size, meta key modes
  TermCursorStyle CursorStyle = TermCursorStyle::Decscusr;
  TermCharset Charset = TermCharset::Utf8;
  TermRep Rep = TermRep::None;
  double EscapeTimeout = TermEscapeWait;   // seconds a lone Esc waits
};
// The terminal that answered decides its type before TMUX (tmux, where GNU
// screen's STY is not set as well) and TERM do.
TermCapabilities TermChooseCapabilities(const TermEnvironment& env,
                                        TermKnown known = TermKnown::Unknown);
// The requests for the terminal's name (XTVERSION) and its secondary device
// attributes, to go just before a status request, whose reply comes after
// theirs.
std::string TermAskText();

// Text that sets the terminal up for the screen: alternate screen, autowrap
// off, mouse tracking where it has them.
std::string TermEnterText(const TermCapabilities& caps);
// Mouse tracking off, the four modes that TermEnterText turned on.
std::string TermMouseOffText();
// Text that gives the terminal back; `mouseOff`: with TermMouseOffText
// (not yet sent); `columns` and `rows` > 0: the window size to restore.
std::string TermLeaveText(const TermCapabilities& caps, bool mouseOff, int columns, int rows);
// The request for a window of this size (xterm window operations).
std::string TermSizeText(int columns, int rows);
