// Terminal capabilities: the type table, the locale, the choice from the
// environment with its overrides, and the set-up and give-back text.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/term_caps.h"

namespace {

TEST(TermTypes, TableAndLocale) {
  struct TypeCase { const char* Term; TermRep Rep; bool Line; };
  const TypeCase types[] = {
      {"xterm-256color", TermRep::Any, true}, {"xterm-kitty", TermRep::Any, true},
      {"foot", TermRep::Any, true},           {"tmux-256color", TermRep::Ascii, true},
      {"screen", TermRep::None, true},        {"linux", TermRep::None, true},
      {"vt220", TermRep::None, true},         {"rxvt-unicode", TermRep::None, true},
      {"ansi", TermRep::None, false},         {"cons25", TermRep::None, false},
  };
  for (const TypeCase& c : types) {
    TermTypeTraits traits = TermTypeTraitsOf(c.Term);
    EXPECT_EQ(traits.Rep, c.Rep) << c.Term;
    EXPECT_EQ(traits.LineDrawing, c.Line) << c.Term;
  }
  struct LocaleCase { const char *All, *Ctype, *Lang; bool Utf8; };
  const LocaleCase locales[] = {
      {nullptr, nullptr, "en_GB.UTF-8", true}, {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true}, {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, "de_DE", false},      {"C", nullptr, "en_US.UTF-8", false},   // LC_ALL first
      {"", "en_US.UTF-8", "C", true},          {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  for (const LocaleCase& c : locales)
    EXPECT_EQ(TermLocaleIsUtf8(c.All, c.Ctype, c.Lang), c.Utf8) << (c.Lang ? c.Lang : "-");
}

TEST(TermCapabilities, ChosenFromTheEnvironment) {
  using C = TermCharset;
  using R = TermRep;
  struct Case {
    const char *Term, *Lang, *Tmux, *Sty, *Rep, *Charset;
    TermFamily Family;
    bool Mouse, Eight;
    TermCursorStyle Cursor;
    C Charset_;
    R Rep_;
  };
  const TermCursorStyle Dec = TermCursorStyle::Decscusr, Con = TermCursorStyle::LinuxConsole,
                        NoCursor = TermCursorStyle::None;
  const Case cases[] = {
      {"xterm-256color", "C.UTF-8", nullptr, nullptr, nullptr, nullptr, TermFamily::Xterm, true, false, Dec, C::Utf8, R::Any},
      {"linux", "C", nullptr, nullptr, nullptr, nullptr, TermFamily::Linux, false, true, Con, C::LineDrawing, R::None},
      {"vt220", "C", nullptr, nullptr, nullptr, nullptr, TermFamily::Xterm, false, true, NoCursor, C::LineDrawing, R::None},
      {"ansi", "C", nullptr, nullptr, nullptr, nullptr, TermFamily::Xterm, false, true, NoCursor, C::Ascii, R::None},
      {"screen", "C.UTF-8", "/tmp/tmux-0/default,1,0", nullptr, nullptr, nullptr, TermFamily::Screen, true, false, Dec, C::Utf8, R::Ascii},
      {"screen", "C.UTF-8", "/tmp/tmux-0/default,1,0", "1.pts-0", nullptr, nullptr, TermFamily::Screen, true, false, Dec, C::Utf8, R::None},
      {"screen", "C.UTF-8", "", nullptr, nullptr, nullptr, TermFamily::Screen, true, false, Dec, C::Utf8, R::None},
      // TMUX set: tmux whatever TERM says (not with STY: screen may be inside).
      {"xterm-256color", "C.UTF-8", "/tmp/tmux-0/default,1,0", nullptr, nullptr, nullptr, TermFamily::Screen, true, false, Dec, C::Utf8, R::Ascii},
      {"xterm-256color", "C.UTF-8", "/tmp/tmux-0/default,1,0", "1.pts-0", nullptr, nullptr, TermFamily::Xterm, true, false, Dec, C::Utf8, R::Any},
      // The overrides: REP off, on where the table has none, never widened
      // past the table's; the character set forced either way.
      {"xterm", "C.UTF-8", nullptr, nullptr, "off", nullptr, TermFamily::Xterm, true, false, Dec, C::Utf8, R::None},
      {"vt220", "C", nullptr, nullptr, "YES", nullptr, TermFamily::Xterm, false, true, NoCursor, C::LineDrawing, R::Any},
      {"tmux-256color", "C.UTF-8", nullptr, nullptr, "1", nullptr, TermFamily::Screen, true, false, Dec, C::Utf8, R::Ascii},
      {"xterm", "C.UTF-8", nullptr, nullptr, "maybe", nullptr, TermFamily::Xterm, true, false, Dec, C::Utf8, R::Any},
      {"xterm", "C.UTF-8", nullptr, nullptr, nullptr, "ascii", TermFamily::Xterm, true, false, Dec, C::Ascii, R::Any},
      {"linux", "C", nullptr, nullptr, nullptr, "UTF8", TermFamily::Linux, false, true, Con, C::Utf8, R::None},
      {"rxvt-unicode", "C", nullptr, nullptr, nullptr, "vt100", TermFamily::Rxvt, true, false, Dec, C::LineDrawing, R::None},
  };
  for (const Case& c : cases) {
    TermEnvironment env;
    env.Term = c.Term;
    env.Lang = c.Lang;
    env.Tmux = c.Tmux;
    env.Sty = c.Sty;
    env.Rep = c.Rep;
    env.Charset = c.Charset;
    TermCapabilities caps = TermChooseCapabilities(env);
    std::string what = std::string(c.Term) + " " + c.Lang + " rep=" + (c.Rep ? c.Rep : "-") +
                       " charset=" + (c.Charset ? c.Charset : "-");
    EXPECT_EQ(caps.Family, c.Family) << what;
    EXPECT_EQ(caps.Mouse, c.Mouse) << what;
    EXPECT_EQ(caps.XtermControls, c.Mouse) << what;   // the same terminals lack both
    EXPECT_EQ(caps.EightColours, c.Eight) << what;
    EXPECT_EQ(caps.CursorStyle, c.Cursor) << what;
    EXPECT_EQ(caps.Charset, c.Charset_) << what;
    EXPECT_EQ(caps.Rep, c.Rep_) << what;
  }
}

TEST(TermCapabilities, EscDelayBoundedAndSaturating) {
  struct Case { const char* Text; double Seconds; };
  // The text is in milliseconds and the result in seconds, held between 0.005 and 1.0: "100" gives
  // 0.1, "1" is raised to 0.005 and "5000" is cut to 1.0. Missing, empty, non-numeric, zero and
  // negative values give the default. The 23-digit number must end at the upper bound instead of
  // wrapping to some small value.
  const Case cases[] = {
      {nullptr, TermEscapeWait}, {"", TermEscapeWait},   {"abc", TermEscapeWait},
      {"0", TermEscapeWait},     {"-30", TermEscapeWait}, {"100", 0.1},
      {"1", 0.005},              {"5000", 1.0},           {"99999999999999999999999", 1.0},
  };
  for (const Case& c : cases) {
    TermEnvironment env;
    env.Term = "xterm";
    env.EscDelay = c.Text;
    EXPECT_DOUBLE_EQ(TermChooseCapabilities(env).EscapeTimeout, c.Seconds) << (c.Text ? c.Text : "-");
  }
}

// NO_COLOR counts when it is set and not empty, whatever its value.
TEST(TermCapabilities, NoColorSetAndNotEmpty) {
  struct Case { const char* Text; bool NoColour; };
  const Case cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"no", true}};
  for (const Case& c : cases) {
    TermEnvironment env;
    env.Term = "xterm";
    env.NoColor = c.Text;
    EXPECT_EQ(TermChooseCapabilities(env).NoColour, c.NoColour) << (c.Text ? c.Text : "-");
  }
}

TEST(TermCapabilities, EnterAndLeaveText) {
  TermEnvironment env;
  env.Term = "xterm";
  env.Lang = "C.UTF-8";
  TermCapabilities xterm = TermChooseCapabilities(env);
  // The order matters for mode 1036, which makes Alt send an ESC prefix: its old state is saved
  // (s) before it is set (h), so that leaving can restore it (r). Line wrap is switched off, and
  // the mouse modes come last, with 1006 choosing the SGR report format.
  EXPECT_EQ(TermEnterText(xterm),
            "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h");
  // The flag decides whether the mouse-off text is included, and a size of 0 by 0 asks for no
  // resize. The alternate screen is left only after the modes have been put back.
  EXPECT_EQ(TermLeaveText(xterm, true, 0, 0),
            "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h" + TermMouseOffText() + "\x1b[?1036r\x1b[?1049l");
  // Without the flag the mouse text is missing. The size is passed as columns and rows, but the
  // resize sequence names rows first: 80, 24 becomes 8;24;80.
  EXPECT_EQ(TermLeaveText(xterm, false, 80, 24),
            "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1036r\x1b[?1049l\x1b[8;24;80t");
  // The same environment is reused, so both variables it had set are overwritten.
  env.Term = "linux";
  env.Lang = "C";
  TermCapabilities console = TermChooseCapabilities(env);
  // The console has neither mouse nor xterm controls, so only the line wrap is switched off. For
  // the same reason the leave text below holds no mouse-off and no resize sequence, although the
  // flag and a size are passed; it homes the cursor and clears the screen instead.
  EXPECT_EQ(TermEnterText(console), "\x1b[?7l");
  // G0 shifted back in; the console's own cursor; no alternate screen to leave.
  EXPECT_EQ(TermLeaveText(console, true, 80, 24), "\x0f\x1b[0m\x1b[?0c\x1b[?25h\x1b[?7h\x1b[H\x1b[2J");
}

}  // namespace
