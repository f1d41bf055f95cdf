// Tiny VT interpreter for writer tests.
#include "vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Plays a terminal's part: Feed takes bytes one at a time and either collects an escape sequence,
// completes a UTF-8 character, or hands the byte to Control or Print. Finished CSI sequences go to
// Csi, which moves the cursor, sets modes, clears, repeats or changes the pen that Print stamps on
// each cell. Parser state lives in members, so a sequence or character may be split between two
// Feed calls. Input it does not support is collected in unknown_.
std::vector<int> Params(const std::string& text, int fallback) {
  std::vector<int> values;
  std::string field;
  // Runs one step past the end to store the last field. Even an empty text therefore gives one
  // value, which lets Csi read p[0] unchecked; "5;" with fallback 0 gives 5 and 0.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      values.push_back(field.empty() ? fallback : std::atoi(field.c_str()));
      field.clear();
    } else {
      field.push_back(text[i]);
    }
  }
  return values;
}

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char32_t VtLineDrawingGlyph(char c) {
  static const char32_t kGlyphs[32] = {
      U' ', U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼',
      U'⎺', U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·'};
  return c >= 0x5F && c <= 0x7E ? kGlyphs[c - 0x5F] : static_cast<char32_t>(c);
}

VtScreen::VtScreen(int columns, int rows, VtRep rep)
    : columns_(columns), rows_(rows), cells_(columns * rows), rep_(rep) {}

void VtScreen::Feed(const std::string& bytes) {
  for (unsigned char b : bytes) {
    if (!sequence_.empty()) {
      sequence_.push_back(static_cast<char>(b));
      // The sequence is now ESC and a parenthesis; the next byte names the character set.
      if (sequence_.size() == 2 && (b == '(' || b == ')')) continue;   // designation: one more byte
      if (sequence_.size() == 3 && sequence_[1] != '[') {
        if (sequence_[1] == ')') g1Graphics_ = b == '0';
        else unknown_.push_back(sequence_);
        sequence_.clear();
        last_ = 0;
      } else if (sequence_.size() == 2 && b != '[') {
        unknown_.push_back(sequence_);
        sequence_.clear();
      } else if (sequence_.size() > 2 && b >= 0x40 && b <= 0x7E) {
        // Strips ESC, the bracket and the final byte: ESC [ 12;5H has 7 bytes, so 4 remain,
        // "12;5".
        Csi(sequence_.substr(2, sequence_.size() - 3), static_cast<char>(b));
        sequence_.clear();
      }
      continue;
    }
    if (utf8Left_ > 0) {
      utf8Value_ = (utf8Value_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) Print(utf8Value_);
      // Must follow Print, which marks every character as one byte.
      lastOneByte_ = false;
      continue;
    }
    if (b == 0x1B) sequence_ = "\x1b";
    else if (b < 0x20) Control(b);
    else if (b < 0x80) Print(shifted_ && g1Graphics_ ? VtLineDrawingGlyph(static_cast<char>(b)) : b);
    else if (b >= 0xE0) { utf8Left_ = 2; utf8Value_ = b & 0x0F; }
    else if (b >= 0xC0) { utf8Left_ = 1; utf8Value_ = b & 0x1F; }
    else unknown_.push_back("stray byte");
  }
}

void VtScreen::Control(char32_t c) {
  pendingWrap_ = false;
  last_ = 0;
  if (c == 0x0E || c == 0x0F) shifted_ = c == 0x0E;
  else if (c == '\r') column_ = 0;
  else if (c == '\n') row_ = std::min(row_ + 1, rows_ - 1);
  else if (c == '\b') column_ = std::max(column_ - 1, 0);
  else unknown_.push_back("control " + std::to_string(c));
}

void VtScreen::Print(char32_t c) {
  // A character in the last column leaves the cursor there, and only the next one wraps. Filling a
  // row exactly thus does not move to the next. On the bottom row nothing scrolls: the wrapped
  // character lands at the start of the same row.
  if (pendingWrap_) {
    pendingWrap_ = false;
    column_ = 0;
    row_ = std::min(row_ + 1, rows_ - 1);
  }
  VtCell cell = pen_;
  cell.Glyph = c;
  At(column_, row_) = cell;
  last_ = c;
  lastOneByte_ = true;
  if (column_ + 1 < columns_) ++column_;
  else if (autowrap_) pendingWrap_ = true;
}

void VtScreen::Move(int row, int column) {
  pendingWrap_ = false;
  row_ = std::clamp(row, 0, rows_ - 1);
  column_ = std::clamp(column, 0, columns_ - 1);
}

// REP: the last character again, if the last thing received printed one.
void VtScreen::Repeat(int count) {
  char32_t c = last_;
  bool allowed = rep_ == VtRep::Any || (rep_ == VtRep::Ascii && lastOneByte_);
  if (c == 0 || !allowed) {
    unknown_.push_back("REP not repeated");
    return;
  }
  // Print sets the flag to true, so the old value is put back for a further REP.
  bool oneByte = lastOneByte_;
  for (int i = 0; i < count; ++i) Print(c);
  lastOneByte_ = oneByte;
}

void VtScreen::Csi(const std::string& params, char final) {
  char32_t last = last_;
  // Cleared for every sequence, so a REP after a colour change or a move has nothing to repeat.
  // Only the REP branch puts the character back.
  last_ = 0;
  std::string body = params;
  bool priv = !body.empty() && body[0] == '?';
  if (priv) body = body.substr(1);
  bool space = !body.empty() && body.back() == ' ';
  if (space) body.pop_back();
  std::vector<int> p = Params(body, 0);
  // A missing or zero count means 1, as for cursor moves on a real terminal.
  int n = std::max(p[0], 1);
  if (priv && (final == 'h' || final == 'l') && (p[0] == 25 || p[0] == 7)) {
    (p[0] == 25 ? cursorVisible_ : autowrap_) = final == 'h';
  } else if (priv && final == 'c') {
    linuxCursor_ = p[0];
  } else if (space && final == 'q') {
    cursorShape_ = p[0];
  } else if (priv || space) {
    unknown_.push_back("CSI " + params + final);
  } else if (final == 'H') {
    // Parameters are 1-based, row first: "12;5" moves to row 11, column 4, and none at all to the
    // top left.
    Move(std::max(p[0], 1) - 1, (p.size() > 1 ? std::max(p[1], 1) : 1) - 1);
  } else if (final == 'G') {
    Move(row_, n - 1);
  } else if (final == 'C' || final == 'D') {
    Move(row_, column_ + (final == 'C' ? n : -n));
  } else if (final == 'A' || final == 'B') {
    Move(row_ + (final == 'B' ? n : -n), column_);
  } else if (final == 'J' && p[0] == 2) {
    VtCell blank;              // erased cells take the current background
    blank.Bg = pen_.Bg;
    std::fill(cells_.begin(), cells_.end(), blank);
  } else if (final == 'm') {
    Sgr(body);
  } else if (final == 'b' && rep_ != VtRep::None) {
    last_ = last;
    Repeat(n);
  } else {
    unknown_.push_back("CSI " + params + final);
  }
}

void VtScreen::Sgr(const std::string& params) {
  for (int v : Params(params, 0)) {
    if (v == 0) pen_ = VtCell{};
    else if (v == 1) pen_.Bold = true;
    else if (v == 22) pen_.Bold = false;
    else if (v == 5) pen_.Blink = true;
    else if (v == 25) pen_.Blink = false;
    else if (v == 7) pen_.Reverse = true;
    else if (v == 27) pen_.Reverse = false;
    else if (v >= 30 && v <= 37) pen_.Fg = v - 30;
    else if (v >= 90 && v <= 97) pen_.Fg = v - 90 + 8;
    else if (v >= 40 && v <= 47) pen_.Bg = v - 40;
    else if (v >= 100 && v <= 107) pen_.Bg = v - 100 + 8;
    else unknown_.push_back("SGR " + std::to_string(v));
  }
}

std::string VtScreen::RowText(int row) const {
  std::string out;
  for (int column = 0; column < columns_; ++column) AppendUtf8(&out, At(column, row).Glyph);
  return out;
}
