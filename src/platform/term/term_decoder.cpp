// Terminal decoder: splits the byte stream into sequences (CSI, SS3, the
// Linux console's CSI [, X10 and SGR mouse reports, ESC-prefixed Alt, UTF-8
// text) and turns each into PC events through the key tables.
#include "platform/term/term_decoder.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongest = 64;      // no terminal report is longer than this
constexpr size_t kLongestName = 256; // ... but for the terminal's name and version
constexpr std::string_view kVersionHead = "\x1bP>|";
constexpr int kNumberMax = 65535;    // nor holds a larger number

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParam(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

// The numbers of a parameter string "a;b;c" (empty fields count as 0).
// False when one is out of range: the sequence is then ignored.
bool Numbers(std::string_view params, std::vector<int>* values) {
  values->assign(1, 0);
  for (char c : params) {
    if (c == ';' || c == ':') {
      values->push_back(0);
    } else if (c >= '0' && c <= '9') {
      values->back() = values->back() * 10 + (c - '0');
      if (values->back() > kNumberMax) return false;
    }
  }
  return true;
}

TermEvent KeyOf(const TermPcKey& key) {
  TermEvent event;
  event.Char = key.Char;
  event.Scan = key.Scan;
  return event;
}

void PushKey(const TermPcKey& key, std::vector<TermEvent>* out) {
  if (key.Valid) out->push_back(KeyOf(key));
}

}  // namespace

TermDecoder::TermDecoder(TermFamily family, double escapeTimeout, bool utf8)
    : family_(family), timeout_(escapeTimeout), utf8_(utf8) {}

void TermDecoder::Feed(std::string_view bytes, double now, std::vector<TermEvent>* out) {
  Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now, out);
}

void TermDecoder::Feed(const uint8_t* bytes, size_t count, double now,
                       std::vector<TermEvent>* out) {
  if (count == 0) return;
  Expire(now, out);                  // what waited too long was complete on its own
  lastByte_ = now;                   // the wait runs from the last byte: a slow line trickles
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  Dispatch(false, out);
}

void TermDecoder::Expire(double now, std::vector<TermEvent>* out) {
  if (!pending_.empty() && now - lastByte_ >= timeout_) Dispatch(true, out);
}

double TermDecoder::TimeLeft(double now) const {
  if (pending_.empty()) return -1;
  double left = lastByte_ + timeout_ - now;
  return left > 0 ? left : 0;
}

// Takes every complete sequence off the front of the pending bytes. With
// `final` (time is up) an incomplete one is resolved as it stands.
void TermDecoder::Dispatch(bool final, std::vector<TermEvent>* out) {
  size_t at = 0;
  while (at < pending_.size()) {
    if (skipping_ != Skip::None) {
      size_t used = SkipLong(at, final);
      if (used == 0 && skipping_ != Skip::None) break;   // its end is still to come
      at += used;
      continue;
    }
    size_t used = ParseOne(at, final, out);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

// Drops the rest of an overlong sequence, up to and including its final
// byte, or of a name report up to and including its ESC \ or BEL; a control
// byte or another ESC ends it too and is kept.
size_t TermDecoder::SkipLong(size_t at, bool final) {
  size_t n = pending_.size();
  for (size_t i = at; i < n; ++i) {
    uint8_t b = static_cast<uint8_t>(pending_[i]);
    bool name = skipping_ == Skip::ToTerminator;
    if (name && b == kEsc && i + 1 >= n && !final) return i - at;   // ESC \ cut in two
    size_t end = SIZE_MAX;   // one past what is dropped
    if (name && b == 0x07) end = i + 1;
    else if (name && b == kEsc && (i + 1 >= n || pending_[i + 1] == '\\')) end = std::min(n, i + 2);
    else if (b < 0x20) end = i;
    else if (!name && IsFinal(b)) end = i + 1;
    if (end == SIZE_MAX) continue;
    skipping_ = Skip::None;
    return end - at;
  }
  return n - at;
}

size_t TermDecoder::ParseOne(size_t at, bool final, std::vector<TermEvent>* out) {
  uint8_t b = static_cast<uint8_t>(pending_[at]);
  if (b == kEsc) return ParseEscape(at, final, out);
  if (b >= 0x80) return ParseText(at, final, out);
  if (b == 0x03) {                   // Ctrl-C: the break, never a key
    TermEvent event;
    event.Kind = TermEventKind::Break;
    out->push_back(event);
    return 1;
  }
  PushKey(TermCharToPc(b, 0), out);
  return 1;
}

// UTF-8 text: one code point to its code page 437 code. Characters the code
// page lacks, and the control-range glyphs (they would act as control keys),
// are dropped, as are invalid bytes.
size_t TermDecoder::ParseText(size_t at, bool final, std::vector<TermEvent>* out) {
  if (!utf8_) {                      // ISO 8859-1: the byte is the code point; C1 dropped
    int code = UnicodeToCp437(static_cast<uint8_t>(pending_[at]));
    if (code >= 0x80) out->push_back(KeyOf({static_cast<uint8_t>(code), 0, true}));
    return 1;
  }
  Utf8Decoder decoder;
  for (size_t i = at; i < pending_.size(); ++i) {
    bool again = false;
    int32_t cp = Utf8Step(&decoder, static_cast<uint8_t>(pending_[i]), &again);
    if (cp == Utf8Pending) continue;
    if (cp == Utf8Invalid) return again ? i - at : i - at + 1;
    int code = UnicodeToCp437(static_cast<char32_t>(cp));
    if (code >= 0x80) out->push_back(KeyOf({static_cast<uint8_t>(code), 0, true}));
    return i - at + 1;
  }
  return final ? pending_.size() - at : 0;
}

size_t TermDecoder::ParseEscape(size_t at, bool final, std::vector<TermEvent>* out) {
  if (at + 1 >= pending_.size()) {
    if (!final) return 0;
    PushKey(TermCharToPc(kEsc, 0), out);     // a lone Esc
    return 1;
  }
  uint8_t next = static_cast<uint8_t>(pending_[at + 1]);
  if (next == '[') return ParseCsi(at, final, 0, out);
  if (next == 'O') return ParseSs3(at, final, 0, out);
  if (next == 'P') {                 // a version report, or Alt+P
    size_t used = ParseVersion(at, final, out);
    if (used != SIZE_MAX) return used;
  }
  if (next == kEsc) {
    // ESC before a key sequence is Alt (rxvt, and the Linux console, where
    // Alt+F5-F8 would switch consoles, so Esc F5 stands in for Alt+F5).
    size_t used = 0;
    if (at + 2 < pending_.size()) {
      uint8_t third = static_cast<uint8_t>(pending_[at + 2]);
      if (third == '[') used = ParseCsi(at + 1, final, TermModAlt, out);
      else if (third == 'O') used = ParseSs3(at + 1, final, TermModAlt, out);
      else used = SIZE_MAX;
    }
    if (used == 0 && !final) return 0;
    if (used != 0 && used != SIZE_MAX) return used + 1;
    PushKey(TermCharToPc(kEsc, 0), out);     // Esc, then whatever follows afresh
    return 1;
  }
  if (next >= 0x80) return 1;        // Alt with a non-ASCII character: the character alone
  TermPcKey alt = TermCharToPc(next, TermModAlt);
  if (!alt.Valid && next < 0x20) {   // cannot continue a sequence: Esc at once
    PushKey(TermCharToPc(kEsc, 0), out);
    return 1;
  }
  PushKey(alt.Valid ? alt : TermCharToPc(next, 0), out);
  return 2;
}

// ESC [ ... : at is the ESC. `alt` carries an ESC prefix seen before it.
size_t TermDecoder::ParseCsi(size_t at, bool final, int alt, std::vector<TermEvent>* out) {
  size_t i = at + 2, n = pending_.size();
  if (i >= n) {
    if (!final) return 0;
    if (!alt) PushKey(TermCharToPc('[', TermModAlt), out);   // Alt+[ alone
    return 2;
  }
  uint8_t first = static_cast<uint8_t>(pending_[i]);
  if (first == '[') {                // the Linux console's F1-F5: CSI [ A-E
    if (i + 1 >= n) return final ? n - at : 0;
    KeyEvent(std::string_view(pending_).substr(at + 1, 3), alt, out);
    return 4;
  }
  if (first == 'M' && !alt) return ParseX10Mouse(at, final, out);
  for (; i < n && i - at < kLongest; ++i) {
    uint8_t b = static_cast<uint8_t>(pending_[i]);
    if (IsParam(b) || (IsIntermediate(b) && b != '$')) continue;
    if (IsFinal(b) || b == '$') {    // rxvt ends Shift forms with '$'
      std::string_view params = std::string_view(pending_).substr(at + 2, i - at - 2);
      CsiEvent(params, static_cast<char>(b), alt, out);
      return i - at + 1;
    }
    return i - at;                   // broken by a control byte: swallow what came
  }
  if (i - at >= kLongest) {
    skipping_ = Skip::ToFinal;
    return i - at;
  }
  return final ? n - at : 0;
}

// ESC O [digits] final: SS3 keys; old xterms put the modifier in the digits.
size_t TermDecoder::ParseSs3(size_t at, bool final, int alt, std::vector<TermEvent>* out) {
  size_t i = at + 2, n = pending_.size();
  while (i < n && pending_[i] >= '0' && pending_[i] <= '9' && i - at < 8) ++i;
  if (i >= n) {
    if (!final) return 0;
    if (i == at + 2 && !alt) PushKey(TermCharToPc('O', TermModAlt), out);   // Alt+O alone
    return n - at;
  }
  uint8_t b = static_cast<uint8_t>(pending_[i]);
  if (!IsFinal(b)) {
    if (i == at + 2 && !alt) {
      PushKey(TermCharToPc('O', TermModAlt), out);
      return 2;
    }
    return i - at;
  }
  std::vector<int> digits;
  if (!Numbers(std::string_view(pending_).substr(at + 2, i - at - 2), &digits)) return i - at + 1;
  int modifier = i > at + 2 ? digits[0] : 1;
  std::string body = "O";
  body.push_back(static_cast<char>(b));
  KeyEvent(body, (modifier > 1 ? modifier - 1 : 0) | alt, out);
  return i - at + 1;
}

void TermDecoder::KeyEvent(std::string_view body, int modifiers, std::vector<TermEvent>* out) {
  const TermSequence* row = TermFindSequence(body, family_);
  if (row == nullptr && body.size() == 2) {
    // CSI 1;m P is xterm's modified SS3 P, and SS3 A its application-mode CSI A.
    std::string other = std::string(1, body[0] == 'O' ? '[' : 'O') + body[1];
    row = TermFindSequence(other, family_);
  }
  if (row == nullptr) return;        // unknown: swallowed
  PushKey(TermKeyToPc(row->Key, row->Modifiers | modifiers), out);
}

void TermDecoder::CsiEvent(std::string_view params, char final, int alt,
                           std::vector<TermEvent>* out) {
  bool priv = !params.empty() && params[0] >= 0x3C && params[0] <= 0x3F;
  std::vector<int> values;
  if (!Numbers(priv ? params.substr(1) : params, &values)) return;
  TermEvent event;
  if (priv) {
    if (params[0] == '<' && (final == 'M' || final == 'm') && values.size() >= 3 && !alt)
      MouseEvent(values[0], final == 'M', (values[0] & 32) != 0, values[1], values[2], out);
    if (params[0] == '>' && final == 'c' && values.size() >= 2) {   // secondary device attributes
      event.Kind = TermEventKind::AttributesReply;
      event.Terminal = TermKnownByAttributes(values[0], values[1]);
      out->push_back(event);
    }
    return;
  }
  if (final == 'n' && params == "0") {           // answer to a status request
    event.Kind = TermEventKind::StatusOk;
    out->push_back(event);
    return;
  }
  if (final == 't' && values.size() == 3 && values[0] == 8) {   // size report
    event.Kind = TermEventKind::Size;
    event.Rows = values[1];
    event.Columns = values[2];
    out->push_back(event);
    return;
  }
  if (final == 'R' && values.size() == 2 && (values[0] != 1 || values[1] > 8)) {
    event.Kind = TermEventKind::CursorReport;    // CSI 1;2R is xterm's Shift+F3
    event.Rows = values[0];
    event.Columns = values[1];
    out->push_back(event);
    return;
  }
  if (values.size() > 2) return;    // no key has more than number and modifier
  int modifiers = values.size() == 2 && values[1] > 1 ? values[1] - 1 : 0;
  std::string body = "[";
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    // rxvt: '$' Shift, '^' Ctrl, '@' Ctrl+Shift on the VT220 key numbers.
    if (final == '$') modifiers |= TermModShift;
    if (final == '^') modifiers |= TermModCtrl;
    if (final == '@') modifiers |= TermModCtrl | TermModShift;
    body += std::to_string(values[0]) + "~";
  } else {
    // xterm: CSI 1;m X for modified cursor and F1-F4 keys.
    if (!params.empty() && values[0] != 1) return;
    body.push_back(final);
  }
  KeyEvent(body, modifiers | alt, out);
}

// ESC P > | name ESC \ (or BEL): the terminal's name and version. Returns 0
// to wait for more and SIZE_MAX when the bytes are not one (ESC P is then
// Alt+P); one cut short is dropped once time is up, as is one overlong.
size_t TermDecoder::ParseVersion(size_t at, bool final, std::vector<TermEvent>* out) {
  size_t n = pending_.size();
  std::string_view head = std::string_view(pending_).substr(at, kVersionHead.size());
  if (head != kVersionHead.substr(0, head.size())) return SIZE_MAX;
  if (head.size() < kVersionHead.size()) return final ? SIZE_MAX : 0;
  size_t start = at + kVersionHead.size();
  for (size_t i = start; i < n; ++i) {
    if (i - at >= kLongestName) {      // overlong: dropped up to its end
      skipping_ = Skip::ToTerminator;
      return i - at;
    }
    if (pending_[i] == kEsc && i + 1 >= n) return final ? n - at : 0;   // ESC \ cut in two
    bool st = pending_[i] == kEsc && pending_[i + 1] == '\\';
    if (pending_[i] == kEsc && !st) return i - at;   // broken: the ESC starts anew
    if (pending_[i] != 0x07 && !st) continue;
    TermEvent event;
    event.Kind = TermEventKind::VersionReply;
    event.Terminal = TermKnownByName(std::string_view(pending_).substr(start, i - start));
    out->push_back(event);
    return i - at + (st ? 2 : 1);
  }
  return final ? n - at : 0;
}

// X10 report: ESC [ M then button, column and row, each plus 32. One cut
// short is dropped once time is up.
size_t TermDecoder::ParseX10Mouse(size_t at, bool final, std::vector<TermEvent>* out) {
  if (at + 6 > pending_.size()) return final ? pending_.size() - at : 0;
  int code = static_cast<uint8_t>(pending_[at + 3]) - 32;
  int column = static_cast<uint8_t>(pending_[at + 4]) - 32;
  int row = static_cast<uint8_t>(pending_[at + 5]) - 32;
  bool release = (code & 3) == 3 && (code & 32) == 0;
  MouseEvent(release ? 3 : code, !release, (code & 32) != 0, column, row, out);
  return 6;
}

// One mouse report at a 1-based terminal cell: button 0 left, 1 middle, 2
// right, 3 unknown (X10's release of all buttons); wheel reports are
// dropped. Positions outside the screen are dropped, except releases, which
// land on its edge so no button stays down.
void TermDecoder::MouseEvent(int button, bool press, bool motion, int column, int row,
                             std::vector<TermEvent>* out) {
  if (button & 64) return;
  static constexpr int kBit[4] = {1, 4, 2, 0};
  int bit = kBit[button & 3];
  int pcColumn, pcRow;
  bool inside = TermToPc(place_, column - 1, row - 1, &pcColumn, &pcRow);
  if (!inside && (press || motion)) return;
  if (motion) {
    buttons_ |= bit;
  } else if (press) {
    buttons_ |= bit;
  } else {
    buttons_ &= bit ? ~bit : 0;
  }
  TermEvent event;
  event.Kind = TermEventKind::Mouse;
  event.X = pcColumn * 8;
  event.Y = pcRow * 8;
  event.Buttons = buttons_;
  out->push_back(event);
}
