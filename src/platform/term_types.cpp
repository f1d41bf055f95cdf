// Terminal types: which take REP and the VT100 line-drawing set (one table
// keyed by TERM), and whether the locale asks for UTF-8.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/term_writer.h"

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

}  // namespace

TermTypeTraits TermTypeTraitsOf(const char* term, bool tmux) {
  TermTypeTraits traits;
  if (term == nullptr) return traits;
  // tmux outside its own TERM values runs as screen*: TMUX tells it apart.
  if (tmux && StartsWith(term, "screen")) term = "tmux";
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
    if (*c != '-' && *c != '_') codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  }
  return codeset == "utf8";
}
