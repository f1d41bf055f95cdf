// Key tables: the byte sequences each terminal family sends, and each key's
// PC forms (plain, Shift, Ctrl, Alt) as BIOS (character, scan code) pairs.
#include <cstring>

#include "platform/term/term_decoder.h"

namespace {

constexpr uint8_t X = TermFamilyBit(TermFamily::Xterm);
constexpr uint8_t R = TermFamilyBit(TermFamily::Rxvt);
constexpr uint8_t S = TermFamilyBit(TermFamily::Screen);
constexpr uint8_t L = TermFamilyBit(TermFamily::Linux);
constexpr uint8_t All = X | R | S | L;
constexpr uint8_t Sh = TermModShift, Ct = TermModCtrl;

// Bodies after ESC, unmodified forms. xterm's ";m" parameter and rxvt's
// $ ^ @ suffixes are applied by the decoder on top of these rows.
constexpr TermSequence kSequences[] = {
    // Cursor keys: normal mode (CSI) everywhere, application mode (SS3) in
    // xterm and tmux when a program asked for it.
    {"[A", All, TermKeyUp, 0}, {"[B", All, TermKeyDown, 0},
    {"[C", All, TermKeyRight, 0}, {"[D", All, TermKeyLeft, 0},
    {"OA", X | S | R, TermKeyUp, 0}, {"OB", X | S | R, TermKeyDown, 0},
    {"OC", X | S | R, TermKeyRight, 0}, {"OD", X | S | R, TermKeyLeft, 0},
    // xterm sends Home/End as CSI H / CSI F (SS3 in application mode).
    {"[H", X | S, TermKeyHome, 0}, {"[F", X | S, TermKeyEnd, 0},
    {"OH", X | S, TermKeyHome, 0}, {"OF", X | S, TermKeyEnd, 0},
    // Keypad 5: xterm CSI E, the Linux console CSI G.
    {"[E", X, TermKeyCentre, 0}, {"OE", X, TermKeyCentre, 0}, {"[G", L, TermKeyCentre, 0},
    {"OM", X | S | R, TermKeyEnter, 0},     // keypad Enter in application mode
    // The VT220 editing block; tmux, screen and the Linux console send Home
    // and End as [1~ and [4~, rxvt as [7~ and [8~.
    {"[1~", All, TermKeyHome, 0}, {"[2~", All, TermKeyIns, 0},
    {"[3~", All, TermKeyDel, 0}, {"[4~", All, TermKeyEnd, 0},
    {"[5~", All, TermKeyPgUp, 0}, {"[6~", All, TermKeyPgDn, 0},
    {"[7~", R, TermKeyHome, 0}, {"[8~", R, TermKeyEnd, 0},
    {"[Z", All, TermKeyTab, Sh},            // back tab
    // rxvt: Shift+arrows as CSI a-d, Ctrl+arrows as SS3 a-d.
    {"[a", R, TermKeyUp, Sh}, {"[b", R, TermKeyDown, Sh},
    {"[c", R, TermKeyRight, Sh}, {"[d", R, TermKeyLeft, Sh},
    {"Oa", R, TermKeyUp, Ct}, {"Ob", R, TermKeyDown, Ct},
    {"Oc", R, TermKeyRight, Ct}, {"Od", R, TermKeyLeft, Ct},
    // F1-F4: SS3 P-S in xterm, tmux and screen; rxvt (and PuTTY) send [11~-[14~.
    {"OP", X | S, TermKeyF1, 0}, {"OQ", X | S, TermKeyF2, 0},
    {"OR", X | S, TermKeyF3, 0}, {"OS", X | S, TermKeyF4, 0},
    {"[11~", R | X, TermKeyF1, 0}, {"[12~", R | X, TermKeyF2, 0},
    {"[13~", R | X, TermKeyF3, 0}, {"[14~", R | X, TermKeyF4, 0},
    // The Linux console sends F1-F5 as CSI [ A-E.
    {"[[A", L, TermKeyF1, 0}, {"[[B", L, TermKeyF2, 0}, {"[[C", L, TermKeyF3, 0},
    {"[[D", L, TermKeyF4, 0}, {"[[E", L, TermKeyF5, 0},
    {"[15~", X | R | S, TermKeyF5, 0}, {"[17~", All, TermKeyF6, 0},
    {"[18~", All, TermKeyF7, 0}, {"[19~", All, TermKeyF8, 0},
    {"[20~", All, TermKeyF9, 0}, {"[21~", All, TermKeyF10, 0},
    // rxvt and the Linux console send Shift+F1 and Shift+F2 as F11 and F12
    // itself; the two are the same bytes there, and F11/F12 is taken.
    {"[23~", All, TermKeyF11, 0}, {"[24~", All, TermKeyF12, 0},
    // rxvt and the Linux console: Shift+F3-F10 are the VT220's F13-F20.
    {"[25~", R | L, TermKeyF3, Sh}, {"[26~", R | L, TermKeyF4, Sh},
    {"[28~", R | L, TermKeyF5, Sh}, {"[29~", R | L, TermKeyF6, Sh},
    {"[31~", R | L, TermKeyF7, Sh}, {"[32~", R | L, TermKeyF8, Sh},
    {"[33~", R | L, TermKeyF9, Sh}, {"[34~", R | L, TermKeyF10, Sh},
};

struct PcForms { TermPcKey Plain, Shift, Ctrl, Alt; };
constexpr TermPcKey Ext(uint8_t scan) { return {0, scan, true}; }
constexpr TermPcKey Chr(uint8_t ch, uint8_t scan) { return {ch, scan, true}; }
constexpr TermPcKey None{};

// Index by TermKey.
constexpr PcForms kForms[TermKeyCount] = {
    {None, None, None, None},
    {Ext(0x3B), Ext(0x54), Ext(0x5E), Ext(0x68)}, {Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)},
    {Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)}, {Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)},
    {Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)}, {Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)},
    {Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)}, {Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)},
    {Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)}, {Ext(0x44), Ext(0x5D), Ext(0x67), Ext(0x71)},
    {Ext(0x85), Ext(0x87), Ext(0x89), Ext(0x8B)}, {Ext(0x86), Ext(0x88), Ext(0x8A), Ext(0x8C)},
    {Ext(0x47), None, Ext(0x77), Ext(0x97)},   // Home
    {Ext(0x48), None, Ext(0x8D), Ext(0x98)},   // Up
    {Ext(0x49), None, Ext(0x84), Ext(0x99)},   // PgUp
    {Ext(0x4B), None, Ext(0x73), Ext(0x9B)},   // Left
    {Ext(0x4C), None, Ext(0x8F), None},        // keypad 5
    {Ext(0x4D), None, Ext(0x74), Ext(0x9D)},   // Right
    {Ext(0x4F), None, Ext(0x75), Ext(0x9F)},   // End
    {Ext(0x50), None, Ext(0x91), Ext(0xA0)},   // Down
    {Ext(0x51), None, Ext(0x76), Ext(0xA1)},   // PgDn
    {Ext(0x52), None, Ext(0x92), Ext(0xA2)},   // Ins
    {Ext(0x53), None, Ext(0x93), Ext(0xA3)},   // Del
    {Chr(0x09, 0x0F), Ext(0x0F), Ext(0x94), Ext(0xA5)},         // Tab
    {Chr(0x08, 0x0E), None, Chr(0x7F, 0x0E), Ext(0x0E)},        // Backspace
    {Chr(0x0D, 0x1C), None, Chr(0x0A, 0x1C), Ext(0x1C)},        // Enter
    {Chr(0x1B, 0x01), None, None, Ext(0x01)},                   // Esc
};

// Every row names a family and a key the PC has.
constexpr bool EveryRowHasAKey() {
  for (const TermSequence& row : kSequences)
    if (row.Families == 0 || row.Key <= TermKeyNone || row.Key >= TermKeyCount ||
        !kForms[row.Key].Plain.Valid)
      return false;
  return true;
}
static_assert(EveryRowHasAKey(), "a key table row without a family or a PC key");

// US layout: the scan code of each printable character 0x20-0x7E.
constexpr uint8_t kScanOfChar[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C,
    0x34, 0x35,                                                    // space ! " # ... /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,    // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                      // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // A-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                            // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // a-z
    0x1A, 0x2B, 0x1B, 0x29,                                        // { | } ~
};

// Alt forms of the characters that have one on the PC: letters and the
// unshifted punctuation keep their scan code, the digit row moves to 0x78-0x83.
// Alt+5 ... Alt+8 stand in for Alt+F5 ... Alt+F8, which the Linux console
// (console switching) and many window managers keep for themselves.
TermPcKey AltOfChar(uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
  if (byte >= 'a' && byte <= 'z') return Ext(kScanOfChar[byte - 0x20]);
  if (byte >= '5' && byte <= '8') return kForms[TermKeyF5 + (byte - '5')].Alt;
  if (byte >= '1' && byte <= '9') return Ext(static_cast<uint8_t>(0x78 + byte - '1'));
  if (byte == '0') return Ext(0x81);
  if (byte == '-') return Ext(0x82);
  if (byte == '=') return Ext(0x83);
  if (byte == ' ') return Chr(0x20, 0x39);
  if (std::strchr("[];'`\\,./", byte) != nullptr) return Ext(kScanOfChar[byte - 0x20]);
  return None;
}

// Control bytes: Ctrl+letter keeps the letter's scan code.
TermPcKey ControlToPc(uint8_t byte) {
  switch (byte) {
    case 0x00: return Ext(0x03);               // Ctrl+2 / Ctrl+Space: NUL, an extended key
    case 0x08: case 0x7F: return kForms[TermKeyBackspace].Plain;   // both Backspace codes
    case 0x09: return kForms[TermKeyTab].Plain;
    case 0x0A: case 0x0D: return kForms[TermKeyEnter].Plain;      // Enter as CR or LF
    case 0x1B: return kForms[TermKeyEsc].Plain;
    case 0x1C: return Chr(0x1C, 0x2B);
    case 0x1D: return Chr(0x1D, 0x1B);
    case 0x1E: return Chr(0x1E, 0x07);
    case 0x1F: return Chr(0x1F, 0x0C);
    default: return Chr(byte, kScanOfChar['a' + byte - 1 - 0x20]);
  }
}

}  // namespace

TermPcKey TermKeyToPc(TermKey key, int modifiers) {
  if (key <= TermKeyNone || key >= TermKeyCount) return None;
  const PcForms& forms = kForms[key];
  if ((modifiers & TermModAlt) && forms.Alt.Valid) return forms.Alt;
  if ((modifiers & TermModCtrl) && forms.Ctrl.Valid) return forms.Ctrl;
  if ((modifiers & TermModShift) && forms.Shift.Valid) return forms.Shift;
  return forms.Plain;
}

TermPcKey TermCharToPc(uint8_t byte, int modifiers) {
  if (byte >= 0x80) return None;
  if (modifiers & TermModAlt) {
    if (byte == 0x7F || byte == 0x08) return kForms[TermKeyBackspace].Alt;
    if (byte == 0x09) return kForms[TermKeyTab].Alt;
    if (byte == 0x0D || byte == 0x0A) return kForms[TermKeyEnter].Alt;
    if (byte == 0x1B) return kForms[TermKeyEsc].Alt;
    return byte >= 0x20 ? AltOfChar(byte) : None;
  }
  if (byte < 0x20 || byte == 0x7F) return ControlToPc(byte);
  return Chr(byte, kScanOfChar[byte - 0x20]);
}

const TermSequence* TermFindSequence(std::string_view body, TermFamily family) {
  const TermSequence* any = nullptr;
  for (const TermSequence& row : kSequences) {
    if (body != row.Body) continue;
    if (row.Families & TermFamilyBit(family)) return &row;
    if (any == nullptr) any = &row;      // another family's bytes: still a known key
  }
  return any;
}

TermFamily TermFamilyOf(const char* term) {
  auto starts = [term](const char* prefix) {
    return std::strncmp(term, prefix, std::strlen(prefix)) == 0;
  };
  if (term == nullptr) return TermFamily::Xterm;
  if (starts("rxvt")) return TermFamily::Rxvt;
  if (starts("screen") || starts("tmux")) return TermFamily::Screen;
  if (starts("linux")) return TermFamily::Linux;
  return TermFamily::Xterm;
}
