// Terminal decoder: bytes from the terminal in, PC events out (keys as
// (character, scan code) pairs, mouse in driver units, Ctrl-C as a break,
// size and status reports, the terminal's name and device attributes).
// Pure: the caller supplies bytes and the time.
// The key tables themselves live in term_keys.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term_geometry.h"
#include "platform/term/term_identity.h"

// Terminal families whose key sequences differ; chosen from TERM.
enum class TermFamily { Xterm, Rxvt, Screen, Linux };   // Screen: tmux and GNU screen
TermFamily TermFamilyOf(const char* term);

// VersionReply and AttributesReply: the answers to XTVERSION and to the
// secondary device attributes request.
enum class TermEventKind {
  Key, Mouse, Break, Size, StatusOk, CursorReport, VersionReply, AttributesReply
};
struct TermEvent {
  TermEventKind Kind = TermEventKind::Key;
  uint8_t Char = 0, Scan = 0;   // Key: BIOS pair; Char 0 marks an extended key
  int X = 0, Y = 0;             // Mouse: driver units, 8 per cell of the PC screen
  int Buttons = 0;              // Mouse: after the event; bit 0 left, 1 right, 2 middle
  int Columns = 0, Rows = 0;    // Size; CursorReport: 1-based column and row
  TermKnown Terminal = TermKnown::Unknown;   // VersionReply, AttributesReply
};

// ---- Key tables (term_keys.cpp) --------------------------------------------
enum TermKey : uint8_t {
  TermKeyNone, TermKeyF1, TermKeyF2, TermKeyF3, TermKeyF4, TermKeyF5, TermKeyF6,
  TermKeyF7, TermKeyF8, TermKeyF9, TermKeyF10, TermKeyF11, TermKeyF12,
  TermKeyHome, TermKeyUp, TermKeyPgUp, TermKeyLeft, TermKeyCentre, TermKeyRight,
  TermKeyEnd, TermKeyDown, TermKeyPgDn, TermKeyIns, TermKeyDel,
  TermKeyTab, TermKeyBackspace, TermKeyEnter, TermKeyEsc, TermKeyCount
};
constexpr int TermModShift = 1, TermModAlt = 2, TermModCtrl = 4;   // xterm's parameter - 1

struct TermPcKey { uint8_t Char = 0, Scan = 0; bool Valid = false; };
// The BIOS pair of a key with modifiers (Alt before Ctrl before Shift; a
// modified form the PC lacks falls back to the plain key).
TermPcKey TermKeyToPc(TermKey key, int modifiers);
// The BIOS pair of a typed byte 0x00-0x7F (US layout scan codes); with
// TermModAlt the Alt form. Invalid when the PC has no such key.
TermPcKey TermCharToPc(uint8_t byte, int modifiers);

// One table row: the bytes after ESC that a terminal family sends for a key.
struct TermSequence {
  const char* Body;      // e.g. "[15~", "OP", "[[A"
  uint8_t Families;      // bit per TermFamily
  TermKey Key;
  uint8_t Modifiers;
};
constexpr uint8_t TermFamilyBit(TermFamily f) { return static_cast<uint8_t>(1u << static_cast<int>(f)); }
// The row for an unmodified body, preferring the family's own rows; nullptr
// when no family sends it.
const TermSequence* TermFindSequence(std::string_view body, TermFamily family);

// ---- Decoder ----------------------------------------------------------------
// How long the decoder waits, after the last byte, for the rest of a sequence
// before a lone Esc is the Escape key. Over ssh and tmux every key came in
// one read (bench/esc_gaps.py, ssh with 80-120 ms latency and jitter); on a
// serial line the bytes of one key came at most 6.6 ms apart at 9,600 baud,
// host scheduling included. 20 ms holds down to 1,200 baud (8.3 ms a byte)
// with that margin, and keeps Esc and Esc-then-a-letter apart for a person.
constexpr double TermEscapeWait = 0.02;

class TermDecoder {
 public:
  // Without `utf8` the terminal types 8-bit bytes as ISO 8859-1.
  explicit TermDecoder(TermFamily family = TermFamily::Xterm,
                       double escapeTimeout = TermEscapeWait, bool utf8 = true);
  // Takes bytes that arrived at `now` (seconds); appends the events they end.
  void Feed(const uint8_t* bytes, size_t count, double now, std::vector<TermEvent>* out);
  void Feed(std::string_view bytes, double now, std::vector<TermEvent>* out);
  // Resolves a lone Esc or a cut sequence once no byte has come for the
  // escape timeout.
  void Expire(double now, std::vector<TermEvent>* out);
  // Seconds until Expire has work; negative when nothing is pending.
  double TimeLeft(double now) const;
  int Buttons() const { return buttons_; }
  // Where the screen sits on the terminal, for the mouse reports from now on.
  void Place(const TermPlacement& place) { place_ = place; }

 private:
  size_t ParseOne(size_t at, bool final, std::vector<TermEvent>* out);
  size_t ParseEscape(size_t at, bool final, std::vector<TermEvent>* out);
  size_t ParseCsi(size_t at, bool final, int alt, std::vector<TermEvent>* out);
  size_t ParseSs3(size_t at, bool final, int alt, std::vector<TermEvent>* out);
  size_t ParseX10Mouse(size_t at, bool final, std::vector<TermEvent>* out);
  size_t ParseVersion(size_t at, bool final, std::vector<TermEvent>* out);
  size_t ParseText(size_t at, bool final, std::vector<TermEvent>* out);
  size_t SkipLong(size_t at, bool final);
  void Dispatch(bool final, std::vector<TermEvent>* out);
  void CsiEvent(std::string_view params, char final, int alt, std::vector<TermEvent>* out);
  void KeyEvent(std::string_view body, int modifiers, std::vector<TermEvent>* out);
  void MouseEvent(int button, bool press, bool motion, int column, int row,
                  std::vector<TermEvent>* out);

  TermFamily family_;
  double timeout_;
  bool utf8_;
  std::string pending_;     // bytes not yet resolved
  double lastByte_ = 0;     // when the last byte came
  // Inside an overlong sequence: drop to its final byte, or to the string
  // terminator of a name report.
  enum class Skip { None, ToFinal, ToTerminator } skipping_ = Skip::None;
  int buttons_ = 0;
  TermPlacement place_;
};
