// Terminal writer: PC screen to escape text, sending only what changed.
#include "platform/term/term_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr int kCells = TermScreenColumns * TermScreenRows;
// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green, ...).
constexpr uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Lightness of the 16 PC colours (the luma of the VGA palette, 0-255).
constexpr uint8_t kLightness[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                                    85, 104, 185, 204, 136, 155, 236, 255};

std::string Num(int n) { return std::to_string(n); }

int FgCode(int colour) { return colour < 8 ? 30 + colour : 90 + colour - 8; }
int BgCode(int colour) { return colour < 8 ? 40 + colour : 100 + colour - 8; }

std::string JoinSgr(const std::string& params) {
  return params.empty() ? std::string() : "\x1b[" + params + "m";
}

void AddParam(std::string* params, int value) {
  if (!params->empty()) params->push_back(';');
  *params += Num(value);
}

std::string ResetSgr(const TermStyle& to) {
  std::string params = "0";
  if (to.Bold) AddParam(&params, 1);
  if (to.Blink) AddParam(&params, 5);
  if (to.Reverse) AddParam(&params, 7);
  if (to.NoColour) return JoinSgr(params);
  AddParam(&params, FgCode(to.Fg));
  AddParam(&params, BgCode(to.Bg));
  return JoinSgr(params);
}

// Between two styles of one kind: both with colours or both without.
std::string ChangeSgr(const TermStyle& from, const TermStyle& to) {
  std::string params;
  if (from.Bold != to.Bold) AddParam(&params, to.Bold ? 1 : 22);
  if (from.Blink != to.Blink) AddParam(&params, to.Blink ? 5 : 25);
  if (from.Reverse != to.Reverse) AddParam(&params, to.Reverse ? 7 : 27);
  if (from.Fg != to.Fg) AddParam(&params, FgCode(to.Fg));
  if (from.Bg != to.Bg) AddParam(&params, BgCode(to.Bg));
  return JoinSgr(params);
}

// Without colour, what differs in colour still differs in look: a dark
// foreground on a lighter background, and a bright one on black or blue
// (the menu bar, the desktop), are reverse video; bright foregrounds are
// bold. So the default menus and dialogs (bright on cyan, on red) are bold,
// the menu bar and the desktop reverse and bold, the marked entry's bar and
// the lists' bars (dark on light) reverse, shadows and plain text normal.
TermStyle MonoStyle(int fg, int bg, bool inverted, bool blink) {
  TermStyle style;
  style.NoColour = true;
  style.Fg = style.Bg = 0;
  style.Blink = blink;
  style.Bold = fg >= 9;
  bool reverse = kLightness[bg] > kLightness[fg] || (style.Bold && kLightness[bg] < 40);
  style.Reverse = reverse != inverted;
  return style;
}

bool IsBlankGlyph(uint8_t code) { return code == 0 || code == 0x20 || code == 0xFF; }

// A glyph's bytes in the 7-bit character sets, and the set the line-drawing
// one needs shifted in: 2 G1 (SO), 1 G0 (SI), 0 either (0x20-0x5E read alike).
// Many glyphs go out alike there (double and single lines, say): each has a
// stand-in, the first glyph sent as the same byte in the same set, so that
// cells are compared by what is sent.
struct SevenBitGlyphs {
  char Ascii[256][2] = {}, Line[256][2] = {};
  uint8_t Shift[256] = {};
  uint8_t AsciiStandIn[256] = {}, LineStandIn[256] = {};
  SevenBitGlyphs() {
    for (int code = 0; code < 256; ++code) {
      char line = Cp437LineDrawing(static_cast<uint8_t>(code));
      Ascii[code][0] = Cp437Ascii(static_cast<uint8_t>(code));
      Line[code][0] = line ? line : Ascii[code][0];
      Shift[code] = line ? 2 : Ascii[code][0] >= 0x5F ? 1 : 0;
      AsciiStandIn[code] = LineStandIn[code] = static_cast<uint8_t>(code);
      for (int first = 0; first < code; ++first) {
        if (Ascii[first][0] == Ascii[code][0] && AsciiStandIn[code] == code)
          AsciiStandIn[code] = static_cast<uint8_t>(first);
        if (Line[first][0] == Line[code][0] && Shift[first] == Shift[code] && LineStandIn[code] == code)
          LineStandIn[code] = static_cast<uint8_t>(first);
      }
    }
  }
};

const SevenBitGlyphs& SevenBit() {
  static const SevenBitGlyphs glyphs;
  return glyphs;
}

const char* GlyphBytes(uint8_t code, TermCharset charset) {
  if (charset == TermCharset::Utf8) return Cp437Utf8(code);
  return charset == TermCharset::Ascii ? SevenBit().Ascii[code] : SevenBit().Line[code];
}

// The glyph that stands for `code` in the comparison of cells.
uint8_t SentGlyph(uint8_t code, TermCharset charset) {
  if (charset == TermCharset::Utf8) return code;
  return charset == TermCharset::Ascii ? SevenBit().AsciiStandIn[code] : SevenBit().LineStandIn[code];
}

int GlyphShift(uint8_t code, TermCharset charset, bool lineRuns) {
  if (charset == TermCharset::LineDrawing) return SevenBit().Shift[code];
  return lineRuns && !(code >= 0x20 && code < 0x5F) ? 1 : 0;
}

// Bytes of a glyph: 1 in the 7-bit sets, 1-3 in UTF-8.
size_t GlyphSize(uint8_t code, TermCharset charset) {
  char32_t codePoint = Cp437ToUnicode(code);
  if (charset != TermCharset::Utf8) return 1;
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

// Shortest move along one row, in PC columns of a screen whose column 0 is
// the terminal's column `left`; `from` -1 when the column is unknown.
std::string Horizontal(int from, int to, int left) {
  if (from == to) return "";
  int target = to + left;
  std::string best = "\x1b[" + (target ? Num(target + 1) : std::string()) + "G";
  auto consider = [&best](const std::string& s) { if (s.size() < best.size()) best = s; };
  if (target == 0) consider("\r");
  if (from >= 0 && to > from) consider("\x1b[" + (to - from > 1 ? Num(to - from) : "") + "C");
  if (from >= 0 && to == from - 1) consider("\b");
  if (from >= 0 && to < from - 1) consider("\x1b[" + Num(from - to) + "D");
  return best;
}

// Move down or up keeping the column (output post-processing is off, so
// LF does not return the carriage).
std::string Vertical(int from, int to) {
  if (from == to) return "";
  if (to == from + 1) return "\n";
  int n = to > from ? to - from : from - to;
  return "\x1b[" + (n > 1 ? Num(n) : "") + (to > from ? "B" : "A");
}

// An absolute move to a terminal cell.
std::string Position(int row, int column) {
  if (row == 0 && column == 0) return "\x1b[H";
  return "\x1b[" + Num(row + 1) + (column ? ";" + Num(column + 1) : "") + "H";
}

}  // namespace

TermStyle TermCellStyle(uint8_t attribute, bool blinkMode, bool inverted, bool eightColours,
                        bool noColour) {
  int fg = attribute & 15, bg = attribute >> 4;
  TermStyle style;
  if (blinkMode) {
    style.Blink = (bg & 8) != 0;
    bg &= 7;
  }
  if (noColour) return MonoStyle(fg, bg, inverted, style.Blink);
  if (inverted) std::swap(fg, bg);
  if (eightColours) {
    style.Bold = (fg & 8) != 0;
    fg &= 7;
    bg &= 7;
  }
  style.Fg = static_cast<uint8_t>(kAnsiOfPc[fg & 7] + (fg & 8));
  style.Bg = static_cast<uint8_t>(kAnsiOfPc[bg & 7] + (bg & 8));
  return style;
}

std::string TermSgr(const TermStyle* from, const TermStyle& to) {
  if (from != nullptr && *from == to) return "";
  std::string reset = ResetSgr(to);
  if (from == nullptr || from->NoColour != to.NoColour) return reset;
  std::string change = ChangeSgr(*from, to);
  return change.size() <= reset.size() ? change : reset;
}

std::string TermCursorShape(int start, int end, TermCursorStyle style) {
  int cell = end >= 8 ? 14 : 8;          // monochrome cells have 14 scan lines
  int height = end - start + 1;
  if (style == TermCursorStyle::Decscusr) return height * 3 > cell ? "\x1b[1 q" : "\x1b[3 q";
  if (style != TermCursorStyle::LinuxConsole) return "";
  // The Linux console's own cursor sizes: 2 underline ... 6 full block.
  int size = height * 4 <= cell ? 2 : height * 3 <= cell ? 3 : height * 2 <= cell ? 4
           : height * 3 <= cell * 2 ? 5 : 6;
  return "\x1b[?" + Num(size) + "c";
}

void TermWriter::Invalidate() {
  valid_ = false;
  sgrKnown_ = false;
  shift_ = 0;
  row_ = column_ = -1;
  cursorVisible_ = -1;              // a shell or a reset may have shown or reshaped it
  cursorShape_.clear();
}

void TermWriter::Render(const TermView& view, const TermOptions& options) {
  int pointer = -1;
  if (view.PointerShown) {
    int column = view.PointerX / 8, row = view.PointerY / 8;
    if (column >= 0 && column < TermScreenColumns && row >= 0 && row < TermScreenRows)
      pointer = row * TermScreenColumns + column;
  }
  const StyleTable& styles = Styles(view.Blink, options);
  for (int i = 0; i < kCells; ++i) {
    uint8_t glyph = view.Cells[i * 2];
    // Without UTF-8 the full block is a blank in swapped colours: exact.
    bool block = glyph == 0xDB && options.Charset != TermCharset::Utf8;
    wanted_[i].Glyph = block ? ' ' : SentGlyph(glyph, options.Charset);
    wanted_[i].Style = styles.Of[(i == pointer) != block][view.Cells[i * 2 + 1]];
  }
}

// The styles of all attributes, plain and inverted, made again only when the
// blink mode or the colours change.
const TermWriter::StyleTable& TermWriter::Styles(bool blinkMode, const TermOptions& options) {
  int key = (blinkMode ? 1 : 0) | (options.EightColours ? 2 : 0) | (options.NoColour ? 4 : 0);
  if (styles_.Key == key) return styles_;
  styles_.Key = key;
  for (int inverted = 0; inverted < 2; ++inverted)
    for (int attribute = 0; attribute < 256; ++attribute)
      styles_.Of[inverted][attribute] = TermCellStyle(static_cast<uint8_t>(attribute), blinkMode,
                                                      inverted != 0, options.EightColours,
                                                      options.NoColour);
  return styles_;
}

// The move to a PC cell, through the screen's place on the terminal.
std::string TermWriter::MoveText(int row, int column) const {
  if (row == row_ && column == column_) return "";
  int terminalColumn, terminalRow;
  TermToTerminal(place_, column, row, &terminalColumn, &terminalRow);
  std::string best = Position(terminalRow, terminalColumn);
  if (row_ >= 0) {
    std::string relative = Vertical(row_, row) + Horizontal(column_, column, place_.Left);
    if (relative.size() < best.size()) best = relative;
  }
  return best;
}

void TermWriter::MoveTo(std::string* out, int row, int column) {
  *out += MoveText(row, column);
  row_ = row;
  column_ = column;
}

// Rewrites the unchanged cells up to `target` when that is no longer than the
// move over them: same row, known column, and all of them in the current SGR
// and character set.
bool TermWriter::FillGap(std::string* out, int target, size_t moveCost) {
  int row = target / TermScreenColumns, column = target % TermScreenColumns;
  if (row != row_ || column_ < 0 || column <= column_ || !sgrKnown_) return false;
  size_t bytes = 0;
  int first = row * TermScreenColumns + column_;
  for (int i = first; i < target; ++i) {
    int shift = GlyphShift(wanted_[i].Glyph, charset_, LineRuns());
    if (!(wanted_[i].Style == sgr_) || (shift && shift != shift_)) return false;
    bytes += GlyphSize(wanted_[i].Glyph, charset_);
    if (bytes > moveCost) return false;
  }
  for (int i = first; i < target; ++i) PutGlyph(out, wanted_[i].Glyph);
  column_ = column;
  return true;
}

// In line form the glyph goes out as its line-drawing character, shifted in;
// so does a glyph the set has exactly while the set is shifted in anyway.
void TermWriter::PutGlyph(std::string* out, uint8_t glyph, bool lineForm) {
  if (LineRuns() && shift_ == 2 && Cp437LineDrawingExact(glyph)) lineForm = true;
  int shift = lineForm ? 2 : GlyphShift(glyph, charset_, LineRuns());
  if (shift && shift != shift_) {
    out->push_back(shift == 2 ? '\x0e' : '\x0f');
    shift_ = shift;
  }
  if (lineForm) out->push_back(Cp437LineDrawing(glyph));
  else *out += GlyphBytes(glyph, charset_);
}

// A terminal that repeats one-byte characters only (tmux) still repeats a
// run of a UTF-8 glyph that the line-drawing set has exactly (the desktop
// shade, single lines), sent in that set.
bool TermWriter::LineRuns() const {
  return charset_ == TermCharset::Utf8 && rep_ == TermRep::Ascii;
}

// The cells after `index` that one REP of its glyph covers: the same glyph
// and style on its row, up to the last one that needs sending; 0 when REP is
// not shorter than the glyphs. *lineForm: the glyph goes in line form.
int TermWriter::RunAfter(int index, bool* lineForm) const {
  const Cell& cell = wanted_[index];
  *lineForm = false;
  if (rep_ == TermRep::None) return 0;
  size_t size = GlyphSize(cell.Glyph, charset_);
  bool line = rep_ == TermRep::Ascii && size > 1;
  if (line && (!LineRuns() || !Cp437LineDrawingExact(cell.Glyph))) return 0;
  int rowEnd = (index / TermScreenColumns + 1) * TermScreenColumns, last = index;
  for (int i = index + 1; i < rowEnd && wanted_[i] == cell; ++i)
    if (!valid_ || !(shown_[i] == cell)) last = i;
  int count = last - index;
  if (RepText(count).size() >= count * size) return 0;
  *lineForm = line;
  return count;
}

std::string TermWriter::RepText(int count) {
  return "\x1b[" + (count > 1 ? Num(count) : std::string()) + "b";
}

void TermWriter::WriteCell(std::string* out, int index, bool lineForm) {
  const Cell& cell = wanted_[index];
  int row = index / TermScreenColumns, column = index % TermScreenColumns;
  if (row != row_ || column != column_) {
    std::string move = MoveText(row, column);
    if (!FillGap(out, index, move.size())) MoveTo(out, row, column);
  }
  if (!sgrKnown_ || !(sgr_ == cell.Style)) {
    *out += TermSgr(sgrKnown_ ? &sgr_ : nullptr, cell.Style);
    sgr_ = cell.Style;
    sgrKnown_ = true;
  }
  PutGlyph(out, cell.Glyph, lineForm);
  shown_[index] = cell;
  // With autowrap off the cursor sticks at the right margin of an
  // 80-column terminal but moves on in a wider one: unknown either way.
  column_ = column + 1 < TermScreenColumns ? column + 1 : -1;
}

// The cells of the rows shown, each that changed.
void TermWriter::WriteCells(std::string* out) {
  for (int i = place_.FirstRow * TermScreenColumns; i < kCells; ++i) {
    if (valid_ && wanted_[i] == shown_[i]) continue;
    bool lineForm = false;
    int run = RunAfter(i, &lineForm);
    WriteCell(out, i, lineForm);
    if (run == 0) continue;
    *out += RepText(run);
    for (int j = i + 1; j <= i + run; ++j) shown_[j] = wanted_[i];
    i += run;
    int column = i % TermScreenColumns;
    column_ = column + 1 < TermScreenColumns ? column + 1 : -1;
  }
}

void TermWriter::PlaceCursor(std::string* out, const TermView& view, const TermOptions& options) {
  std::string shape = TermCursorShape(view.CursorStart, view.CursorEnd, options.CursorStyle);
  if (!shape.empty() && shape != cursorShape_) {
    *out += shape;
    cursorShape_ = shape;
  }
  MoveTo(out, view.CursorRow, view.CursorColumn);
  if (cursorVisible_ != 1) *out += "\x1b[?25h";
  cursorVisible_ = 1;
}

// The hidden cursor goes back to the focus after every frame: a screen
// reader reads where it rests, not where the clock was last written.
void TermWriter::RestAtFocus(std::string* out, const TermView& view) {
  if (view.FocusRow < place_.FirstRow || view.FocusRow >= TermScreenRows || view.FocusColumn < 0 ||
      view.FocusColumn >= TermScreenColumns)
    return;
  MoveTo(out, view.FocusRow, view.FocusColumn);
}

// Around the screen a larger terminal shows black, the PC's own black, not
// its default background (without colour, the default). Every cell there is
// written as a blank: an erase alone keeps the default on terminals without
// back-colour erase. Ends with the cursor at the top left.
void TermWriter::PaintOutside(std::string* out, const TermOptions& options) const {
  int right = place_.Left + TermScreenColumns;
  if (place_.Left == 0 && right == options.Columns && place_.Top <= 0 &&
      place_.Top + TermScreenRows == options.Rows)
    return;
  auto paint = [&](int row, int from, int count) {
    if (count <= 0) return;
    *out += Position(row, from) + " ";
    bool repeat = rep_ != TermRep::None && RepText(count - 1).size() < size_t(count - 1);
    *out += repeat ? RepText(count - 1) : std::string(count - 1, ' ');
  };
  if (!options.NoColour) *out += "\x1b[40m";
  for (int row = 0; row < options.Rows; ++row) {
    bool screenRow = row >= place_.Top && row < place_.Top + TermScreenRows;
    if (!screenRow) {
      paint(row, 0, options.Columns);
      continue;
    }
    paint(row, 0, place_.Left);
    paint(row, right, options.Columns - right);
  }
  *out += "\x1b[0m\x1b[H";
}

std::string TermWriter::Frame(const TermView& view, const TermOptions& options) {
  TermPlacement place = TermPlace(options.Columns, options.Rows);
  if (options.Charset != charset_ || !(place == place_)) valid_ = false;
  charset_ = options.Charset;
  rep_ = options.Rep;
  place_ = place;
  Render(view, options);
  std::string out;
  bool cursorShown = (view.CursorStart & 0x20) == 0 && view.CursorStart <= view.CursorEnd &&
                     view.CursorRow >= place_.FirstRow && view.CursorRow < TermScreenRows &&
                     view.CursorColumn >= 0 && view.CursorColumn < TermScreenColumns;
  if (!cursorShown && cursorVisible_ != 0) {
    out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    PaintOutside(&out, options);
    // The terminal's top left as a PC cell, where the screen starts there.
    row_ = place_.Left == 0 && place_.Top <= 0 ? -place_.Top : -1;
    column_ = row_ >= 0 ? 0 : -1;
    sgrKnown_ = false;
    if (charset_ == TermCharset::LineDrawing || LineRuns()) {
      out += "\x1b)0\x0f";            // G1 the line-drawing set, G0 shifted in
      shift_ = 1;
    }
  }
  WriteCells(&out);
  valid_ = true;
  if (cursorShown) PlaceCursor(&out, view, options);
  else RestAtFocus(&out, view);
  return out;
}

std::string TermWriter::SmallNotice(const TermOptions& options) {
  Invalidate();
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  if (options.Charset == TermCharset::LineDrawing || options.Rep == TermRep::Ascii) out += "\x0f";
  cursorVisible_ = 0;
  const std::string lines[2] = {
      "The terminal is too small: " + Num(options.Columns) + " x " + Num(options.Rows) + ".",
      "Please make it at least 80 x 25."};
  int top = std::max(0, options.Rows / 2 - 1);
  for (int i = 0; i < 2 && top + i < options.Rows; ++i) {
    std::string text = lines[i].substr(0, std::max(0, options.Columns));
    int column = std::max(0, (options.Columns - static_cast<int>(text.size())) / 2);
    out += Position(top + i, column) + text;
  }
  return out;
}

std::string TermScreenText(const uint8_t* cells, int cursorRow, TermCharset charset) {
  std::string out;
  bool started = false;
  for (int row = 0; row < std::min(cursorRow, TermScreenRows); ++row) {
    const uint8_t* line = cells + row * TermScreenColumns * 2;
    int length = TermScreenColumns;
    while (length > 0 && IsBlankGlyph(line[(length - 1) * 2])) --length;
    if (length == 0 && !started) continue;
    started = true;
    for (int column = 0; column < length; ++column) {
      uint8_t code = line[column * 2];
      if (IsBlankGlyph(code)) out += ' ';
      else if (charset == TermCharset::Utf8) out += Cp437Utf8(code);
      else out += Cp437Ascii(code);
    }
    out += "\n";
  }
  return out;
}
