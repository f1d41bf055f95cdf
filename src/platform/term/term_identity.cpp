// The terminals known by their answers, and the TERM each one's rules are.
#include "platform/term/term_identity.h"

namespace {

struct NameRow {
  std::string_view Prefix;   // the report starts with it
  TermKnown Terminal;
};

// Their reports: xterm "XTerm(379)", tmux "tmux 3.3a", foot "foot(1.16.2)",
// kitty "kitty(0.31.0)", VTE "VTE(7600)". The Linux console and GNU screen
// send none.
constexpr NameRow kNames[] = {
    {"XTerm(", TermKnown::Xterm}, {"tmux ", TermKnown::Tmux},   {"foot(", TermKnown::Foot},
    {"kitty(", TermKnown::Kitty}, {"VTE(", TermKnown::Vte},
};

}  // namespace

TermKnown TermKnownByName(std::string_view text) {
  for (const NameRow& row : kNames)
    if (text.substr(0, row.Prefix.size()) == row.Prefix) return row.Terminal;
  return TermKnown::Unknown;
}

// tmux answers 84 ('T'), GNU screen 83 ('S'), xterm 41 (its default VT420)
// with its patch number, kitty 1 with 4000, VTE 65 with a four-digit
// version (7600 for 0.76; others that say VT525 have lower numbers).
TermKnown TermKnownByAttributes(int type, int version) {
  if (type == 84) return TermKnown::Tmux;
  if (type == 83) return TermKnown::Screen;
  if (type == 41) return TermKnown::Xterm;
  if (type == 1 && version == 4000) return TermKnown::Kitty;
  if (type == 65 && version >= 1000) return TermKnown::Vte;
  return TermKnown::Unknown;
}

// kitty and VTE set TERM=xterm* themselves and follow its rules.
const char* TermTypeOfKnown(TermKnown known) {
  switch (known) {
    case TermKnown::Xterm: case TermKnown::Kitty: case TermKnown::Vte: return "xterm";
    case TermKnown::Tmux: return "tmux";
    case TermKnown::Screen: return "screen";
    case TermKnown::Foot: return "foot";
    case TermKnown::Unknown: break;
  }
  return nullptr;
}
