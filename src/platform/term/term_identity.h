// Which terminal answered: its name from the version report (XTVERSION,
// DCS > | text ST) or, where it sends none, its secondary device attributes
// (CSI > type ; version ; rom c). Pure.
#pragma once
#include <string_view>

enum class TermKnown { Unknown, Xterm, Tmux, Screen, Foot, Kitty, Vte };

// The terminal a version report names; Unknown for a name not in the table.
TermKnown TermKnownByName(std::string_view text);
// The terminal secondary device attributes tell apart; Unknown for the
// types many terminals send (1 "VT220", 0 "VT100").
TermKnown TermKnownByAttributes(int type, int version);
// The TERM whose rules the terminal follows; nullptr for Unknown.
const char* TermTypeOfKnown(TermKnown known);
