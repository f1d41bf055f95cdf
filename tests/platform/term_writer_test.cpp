// Terminal writer: SGR for attributes, frame diffs judged by what a VT
// interpreter shows, cursor handling, 8 colours, pointer, the screen placed
// on larger and 24-row terminals, REP runs, the character sets without
// UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/cp437.h"
#include "platform/term/term_writer.h"
#include "support/vt_screen.h"

namespace {

struct Screen {
  uint8_t Cells[80 * 25 * 2];
  TermView View;
  Screen(uint8_t ch = ' ', uint8_t attr = 0x07) {
    for (int i = 0; i < 80 * 25; ++i) {
      Cells[i * 2] = ch;
      Cells[i * 2 + 1] = attr;
    }
    View.Cells = Cells;
    View.Blink = false;
    View.CursorStart = 0x20;   // hidden unless a test shows it
    View.CursorEnd = 0;
  }
  void Put(int column, int row, uint8_t ch, uint8_t attr) {
    Cells[(row * 80 + column) * 2] = ch;
    Cells[(row * 80 + column) * 2 + 1] = attr;
  }
  void Text(int column, int row, const char* text, uint8_t attr) {
    for (int i = 0; text[i]; ++i) Put(column + i, row, static_cast<uint8_t>(text[i]), attr);
  }
};

// What a terminal shows for a glyph in a character set; without UTF-8 the
// full block is a blank in swapped colours.
char32_t ShownGlyph(uint8_t code, TermCharset charset) {
  if (charset == TermCharset::Utf8) return Cp437ToUnicode(code);
  if (code == 0xDB) return U' ';
  char line = charset == TermCharset::LineDrawing ? Cp437LineDrawing(code) : 0;
  return line ? VtLineDrawingGlyph(line) : static_cast<char32_t>(Cp437Ascii(code));
}

// Every cell of the VT matches the screen as the writer promises to show it,
// where the terminal's size places it.
void ExpectShows(const VtScreen& vt, const Screen& s, const TermOptions& options) {
  int pointer = s.View.PointerShown ? (s.View.PointerY / 8) * 80 + s.View.PointerX / 8 : -1;
  TermPlacement place = TermPlace(options.Columns, options.Rows);
  for (int row = place.FirstRow; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      int i = row * 80 + column;
      uint8_t code = s.Cells[i * 2];
      bool block = code == 0xDB && options.Charset != TermCharset::Utf8;
      TermStyle style = TermCellStyle(s.Cells[i * 2 + 1], s.View.Blink, (i == pointer) != block,
                                      options.EightColours, options.NoColour);
      const VtCell& cell = vt.At(column + place.Left, row + place.Top);
      ASSERT_EQ(cell.Glyph, ShownGlyph(code, options.Charset)) << "cell " << column << "," << row;
      ASSERT_EQ(cell.Fg, style.NoColour ? -1 : style.Fg) << "cell " << column << "," << row;
      ASSERT_EQ(cell.Bg, style.NoColour ? -1 : style.Bg) << "cell " << column << "," << row;
      ASSERT_EQ(cell.Blink, style.Blink) << "cell " << column << "," << row;
      ASSERT_EQ(cell.Bold, style.Bold) << "cell " << column << "," << row;
      ASSERT_EQ(cell.Reverse, style.Reverse) << "cell " << column << "," << row;
    }
  }
  ASSERT_TRUE(vt.Unknown().empty()) << vt.Unknown().front();
}

TEST(TermWriterSgr, AttributesAsAnsiColours) {
  struct Case { uint8_t Attr; bool Blink, Inverted, Eight; const char* Sgr; };
  const Case cases[] = {
      {0x07, false, false, false, "\x1b[0;37;40m"},      // light grey on black
      {0x1F, false, false, false, "\x1b[0;97;44m"},      // white on blue
      {0x4E, false, false, false, "\x1b[0;93;41m"},      // yellow (PC brown+8) on red
      {0x36, false, false, false, "\x1b[0;33;46m"},      // brown on cyan
      {0xCE, false, false, false, "\x1b[0;93;101m"},     // bright background
      {0xCE, true, false, false, "\x1b[0;5;93;41m"},     // bit 7 blinks instead
      {0x78, false, false, false, "\x1b[0;90;47m"},      // dark grey on light grey
      {0xCE, false, false, true, "\x1b[0;1;33;41m"},     // 8 colours: bold, dark bg
      {0x1F, false, true, false, "\x1b[0;34;107m"},      // pointer: fg and bg swapped
      {0x9A, true, true, false, "\x1b[0;5;34;102m"},     // swapped, still blinking
  };
  for (const Case& c : cases) {
    TermStyle style = TermCellStyle(c.Attr, c.Blink, c.Inverted, c.Eight);
    EXPECT_EQ(TermSgr(nullptr, style), c.Sgr) << std::hex << int(c.Attr);
  }
}

TEST(TermWriterSgr, ChangesOnlyWhatDiffers) {
  struct Case { uint8_t From, To; bool Eight; const char* Sgr; };
  const Case cases[] = {
      {0x07, 0x07, false, ""},
      {0x07, 0x04, false, "\x1b[31m"},           // fg only
      {0x07, 0x17, false, "\x1b[44m"},           // bg only
      {0x07, 0x1E, false, "\x1b[93;44m"},
      {0x0F, 0x07, true, "\x1b[22m"},            // bold off
      {0x07, 0x0F, true, "\x1b[1m"},
  };
  for (const Case& c : cases) {
    TermStyle from = TermCellStyle(c.From, false, false, c.Eight);
    TermStyle to = TermCellStyle(c.To, false, false, c.Eight);
    EXPECT_EQ(TermSgr(&from, to), c.Sgr);
  }
  TermStyle from = TermCellStyle(0x8F, true, false, true);    // bold, blink
  TermStyle to = TermCellStyle(0x12, true, false, true);
  EXPECT_EQ(TermSgr(&from, to), "\x1b[0;32;44m");            // a reset is shorter
}

TEST(TermWriterFrame, FullFrameThenOneCellSendsOnlyThatCell) {
  Screen s(0xB1, 0x1F);
  s.Text(3, 2, "Hello \x01\x7F\xDB", 0x4F);
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  std::string full = writer.Frame(s.View, options);
  vt.Feed(full);
  ExpectShows(vt, s, options);
  EXPECT_EQ(writer.Frame(s.View, options), "");          // nothing changed

  s.Put(10, 5, 'X', 0x1F);
  std::string diff = writer.Frame(s.View, options);
  EXPECT_EQ(diff, "\x1b[6;11HX");
  vt.Feed(diff);
  ExpectShows(vt, s, options);

  s.Put(11, 5, 'Y', 0x2E);                              // next cell: no move, new SGR
  diff = writer.Frame(s.View, options);
  EXPECT_EQ(diff, "\x1b[93;42mY");
}

TEST(TermWriterFrame, OneRowOfAttributesIsOneRun) {
  Screen s(' ', 0x1F);
  s.Text(0, 9, "A row of menu text that will be highlighted", 0x1F);
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  vt.Feed(writer.Frame(s.View, options));
  for (int column = 0; column < 80; ++column) s.Cells[(9 * 80 + column) * 2 + 1] = 0x70;
  std::string diff = writer.Frame(s.View, options);
  EXPECT_EQ(diff.find("\x1b[10H\x1b[30;47m"), 0u) << diff;   // one move, one SGR
  EXPECT_EQ(diff.size(), std::string("\x1b[10H\x1b[30;47m").size() + 80);
  vt.Feed(diff);
  ExpectShows(vt, s, options);
}

TEST(TermWriterFrame, CursorMovesOnlyWhenNeeded) {
  Screen s;
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  s.View.CursorColumn = 5;
  s.View.CursorRow = 3;
  s.View.CursorStart = 6;
  s.View.CursorEnd = 7;
  vt.Feed(writer.Frame(s.View, options));
  EXPECT_EQ(vt.CursorColumn(), 5);
  EXPECT_EQ(vt.CursorRow(), 3);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 3);                      // underline

  // Typing at the cursor: the cell is written and the cursor is where the
  // terminal's own cursor ended up, so no move at all.
  s.Put(5, 3, 'a', 0x07);
  s.View.CursorColumn = 6;
  std::string out = writer.Frame(s.View, options);
  EXPECT_EQ(out, "a");
  vt.Feed(out);

  // Two changes close together on one row: the cells between are written
  // again rather than jumped over.
  s.Put(8, 3, 'b', 0x07);
  s.View.CursorColumn = 9;
  out = writer.Frame(s.View, options);
  EXPECT_EQ(out, "  b");
  vt.Feed(out);

  struct Case { int Column, Row; const char* Move; };
  const Case moves[] = {
      {0, 3, "\r"}, {0, 4, "\n"}, {0, 0, "\x1b[H"}, {30, 0, "\x1b[31G"},
      {31, 1, "\n\x1b[C"}, {30, 1, "\b"}, {16, 1, "\x1b[17G"}, {20, 1, "\x1b[4C"},
      {20, 20, "\x1b[19B"}, {17, 20, "\x1b[3D"},
      {0, 22, "\x1b[23H"}, {70, 24, "\x1b[25;71H"},
  };
  for (const Case& m : moves) {
    s.View.CursorColumn = m.Column;
    s.View.CursorRow = m.Row;
    out = writer.Frame(s.View, options);
    EXPECT_EQ(out, m.Move) << m.Column << "," << m.Row;
    vt.Feed(out);
    EXPECT_EQ(vt.CursorColumn(), m.Column);
    EXPECT_EQ(vt.CursorRow(), m.Row);
  }
  ExpectShows(vt, s, options);
}

// While the cursor is hidden the terminal's cursor comes back to the focus
// after every frame (a clock written elsewhere, a full redraw); a focus that
// moves alone costs just the move; a shown cursor is placed where the PC has
// it, whatever the focus.
TEST(TermWriterFrame, HiddenCursorRestsAtTheFocus) {
  Screen s;
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  s.View.FocusColumn = 11;
  s.View.FocusRow = 8;
  auto expectAt = [&](int column, int row, bool visible, const char* what) {
    EXPECT_EQ(vt.CursorColumn(), column) << what;
    EXPECT_EQ(vt.CursorRow(), row) << what;
    EXPECT_EQ(vt.CursorVisible(), visible) << what;
  };
  vt.Feed(writer.Frame(s.View, options));
  expectAt(11, 8, false, "first frame");
  s.Text(72, 1, "12:34:56", 0x1F);
  vt.Feed(writer.Frame(s.View, options));
  expectAt(11, 8, false, "after the clock");
  s.View.FocusRow = 9;
  EXPECT_EQ(writer.Frame(s.View, options), "\n");
  writer.Invalidate();
  vt.Feed(writer.Frame(s.View, options));
  expectAt(11, 9, false, "after a full redraw");
  s.View.CursorColumn = 30;
  s.View.CursorRow = 12;
  s.View.CursorStart = 6;
  s.View.CursorEnd = 7;
  s.Text(0, 24, "message", 0x1F);
  vt.Feed(writer.Frame(s.View, options));
  expectAt(30, 12, true, "a field's cursor");
  s.View.CursorStart = 0x20;
  vt.Feed(writer.Frame(s.View, options));
  expectAt(11, 9, false, "hidden again");
  ExpectShows(vt, s, options);
}

TEST(TermWriterFrame, CursorShapeAndVisibility) {
  Screen s;
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  vt.Feed(writer.Frame(s.View, options));
  EXPECT_FALSE(vt.CursorVisible());
  s.View.CursorStart = 0;
  s.View.CursorEnd = 7;
  vt.Feed(writer.Frame(s.View, options));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 1);                      // block
  s.View.CursorStart = 11;
  s.View.CursorEnd = 12;                               // monochrome underline
  EXPECT_EQ(writer.Frame(s.View, options), "\x1b[3 q");
  s.View.CursorStart = 0x20;
  EXPECT_EQ(writer.Frame(s.View, options), "\x1b[?25l");
  s.View.CursorStart = 7;
  s.View.CursorEnd = 6;                                // start past end: no cursor
  EXPECT_EQ(writer.Frame(s.View, options), "");

  EXPECT_EQ(TermCursorShape(6, 7, TermCursorStyle::LinuxConsole), "\x1b[?2c");
  EXPECT_EQ(TermCursorShape(4, 7, TermCursorStyle::LinuxConsole), "\x1b[?4c");
  EXPECT_EQ(TermCursorShape(0, 7, TermCursorStyle::LinuxConsole), "\x1b[?6c");
  EXPECT_EQ(TermCursorShape(0, 7, TermCursorStyle::None), "");
}

// Back from the shell (suspend, resize): the shell showed the cursor and
// reset its shape, so the next frame after Invalidate sets both again.
TEST(TermWriterFrame, InvalidateForgetsTheCursor) {
  Screen s;
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  vt.Feed(writer.Frame(s.View, options));              // hidden
  vt.Feed("\x1b[?25h\x1b[0 q");
  writer.Invalidate();
  vt.Feed(writer.Frame(s.View, options));
  EXPECT_FALSE(vt.CursorVisible());
  s.View.CursorStart = 0;
  s.View.CursorEnd = 7;                                // block
  vt.Feed(writer.Frame(s.View, options));
  vt.Feed("\x1b[0 q");
  writer.Invalidate();
  vt.Feed(writer.Frame(s.View, options));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 1);
}

TEST(TermWriterFrame, EightColours) {
  Screen s(' ', 0x07);
  s.Text(0, 0, "bright", 0xCE);
  s.Text(0, 1, "plain", 0x4E);
  TermWriter writer;
  TermOptions options;
  options.EightColours = true;
  VtScreen vt;
  vt.Feed(writer.Frame(s.View, options));
  ExpectShows(vt, s, options);
  EXPECT_TRUE(vt.At(0, 0).Bold);
  EXPECT_EQ(vt.At(0, 0).Fg, 3);
  EXPECT_EQ(vt.At(0, 0).Bg, 1);                        // light red shows as red
  EXPECT_EQ(vt.At(0, 1).Bg, 1);
}

// NO_COLOR: what differs in colour on the default screen still differs in
// look (the bar and the marked bar from the entries, a list's bar from its
// items, menus and dialogs from the desktop, shadows from what they cover),
// and no colour parameter goes out, whatever the attribute.
TEST(TermWriterFrame, NoColourKeepsTheDefaultScreenApart) {
  struct Case { uint8_t Attr; bool Inverted; const char* Sgr; };
  const Case cases[] = {
      {0x3F, false, "\x1b[0;1m"},      // menu entries: bright on cyan
      {0x0F, false, "\x1b[0;1;7m"},    // the menu bar: bright on black
      {0x70, false, "\x1b[0;7m"},      // the marked entry's bar: dark on light
      {0x1F, false, "\x1b[0;1;7m"},    // desktop, title bar, message line
      {0x4F, false, "\x1b[0;1m"},      // dialogs and lists
      {0x30, false, "\x1b[0;7m"},      // a list's bar
      {0x08, false, "\x1b[0m"},        // shadow
      {0x07, false, "\x1b[0m"},        // plain text
      {0x07, true, "\x1b[0;7m"},       // the mouse pointer swaps
      {0x0F, true, "\x1b[0;1m"},
  };
  for (const Case& c : cases) {
    TermStyle style = TermCellStyle(c.Attr, false, c.Inverted, false, true);
    EXPECT_EQ(TermSgr(nullptr, style), c.Sgr) << int(c.Attr) << " " << c.Inverted;
  }
  const uint8_t apart[][2] = {{0x0F, 0x3F}, {0x70, 0x3F}, {0x70, 0x07}, {0x30, 0x4F},
                              {0x1F, 0x3F}, {0x1F, 0x4F}, {0x08, 0x1F}};
  for (const auto& pair : apart)
    EXPECT_NE(TermCellStyle(pair[0], false, false, false, true),
              TermCellStyle(pair[1], false, false, false, true))
        << int(pair[0]) << " " << int(pair[1]);

  Screen s;
  for (int i = 0; i < 80 * 25; ++i) s.Cells[i * 2 + 1] = static_cast<uint8_t>(i * 7);
  s.View.PointerShown = true;
  s.View.PointerX = 8 * 5;
  TermOptions options;
  options.NoColour = true;
  options.Columns = 100;                                // the black outside too
  options.EightColours = true;
  for (bool blink : {false, true}) {
    SCOPED_TRACE(blink);
    TermWriter writer;
    VtScreen vt(100, 25);
    s.View.Blink = blink;
    std::string out = writer.Frame(s.View, options);
    vt.Feed(out);
    ExpectShows(vt, s, options);
    EXPECT_EQ(vt.At(90, 3).Bg, -1);
    for (int i = 0; i < 80 * 25; i += 3) s.Cells[i * 2 + 1] ^= 0x5A;   // SGR changes, not resets
    std::string change = writer.Frame(s.View, options);
    vt.Feed(change);
    ExpectShows(vt, s, options);
    out += change;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
      size_t end = out.find_first_not_of("0123456789;", at + 2);
      if (end == std::string::npos || out[end] != 'm') continue;
      std::string params = out.substr(at + 2, end - at - 2) + ";";
      for (size_t from = 0, semi; (semi = params.find(';', from)) != std::string::npos; from = semi + 1) {
        std::string p = params.substr(from, semi - from);
        EXPECT_TRUE(p == "" || p == "0" || p == "1" || p == "5" || p == "7" || p == "22" ||
                    p == "25" || p == "27")
            << "SGR parameter " << p << " in " << out.substr(at, end - at + 1);
      }
    }
  }
}

TEST(TermWriterFrame, PointerIsTheCellInverted) {
  Screen s(' ', 0x1F);
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  s.View.PointerShown = true;
  s.View.PointerX = 10 * 8 + 3;
  s.View.PointerY = 2 * 8 + 7;
  vt.Feed(writer.Frame(s.View, options));
  ExpectShows(vt, s, options);
  EXPECT_EQ(vt.At(10, 2).Fg, 4);
  EXPECT_EQ(vt.At(10, 2).Bg, 15);
  s.View.PointerX = 11 * 8;                            // moves one cell right
  vt.Feed(writer.Frame(s.View, options));
  ExpectShows(vt, s, options);
  s.View.PointerShown = false;
  std::string out = writer.Frame(s.View, options);
  vt.Feed(out);
  ExpectShows(vt, s, options);
  EXPECT_LT(out.size(), 20u);
}

// The screen centred both ways on a larger terminal (wider, taller or
// both, with REP or without), every cell around it black, not the
// terminal's default background, whatever was there; on 24 rows its rows
// 2-25 from the top. Frames
// after the first keep to the place: the cursor, and cells changed at the
// screen's edges.
TEST(TermWriterFrame, PlacedOnTheTerminalRestBlack) {
  struct Case { int Columns, Rows; TermRep Rep; int Left, Top; } cases[] = {
      {80, 25, TermRep::Any, 0, 0},     {80, 24, TermRep::Any, 0, -1},
      {80, 24, TermRep::None, 0, -1},   {100, 30, TermRep::None, 10, 2},
      {100, 30, TermRep::Any, 10, 2},   {132, 43, TermRep::Ascii, 26, 9},
      {81, 25, TermRep::None, 0, 0},    {80, 40, TermRep::Any, 0, 7},
      {101, 24, TermRep::Any, 10, -1},  {200, 60, TermRep::Ascii, 60, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Columns << "x" << c.Rows << " rep " << int(c.Rep));
    TermPlacement place = TermPlace(c.Columns, c.Rows);
    ASSERT_EQ(place.Left, c.Left);
    ASSERT_EQ(place.Top, c.Top);
    Screen s(0xB0, 0x1E);
    TermWriter writer;
    TermOptions options;
    options.Columns = c.Columns;
    options.Rows = c.Rows;
    options.Rep = c.Rep;
    VtScreen vt(c.Columns, c.Rows);
    vt.Feed("\x1b[0;41m");
    for (int i = 0; i < c.Columns * c.Rows; ++i) vt.Feed("#");   // old contents everywhere
    vt.Feed("\x1b[0m");
    vt.Feed(writer.Frame(s.View, options));
    ExpectShows(vt, s, options);
    for (int row = 0; row < c.Rows; ++row) {
      for (int column = 0; column < c.Columns; ++column) {
        bool screen = column >= c.Left && column < c.Left + 80 && row >= c.Top && row < c.Top + 25;
        if (!screen) {
          ASSERT_EQ(vt.At(column, row), (VtCell{U' ', -1, 0})) << column << "," << row;
        }
      }
    }
    // Corners and edges changed, the cursor shown at the last row's end.
    for (int i : {80, 159, 1920, 1999}) s.Put(i % 80, i / 80, 'C', 0x4F);
    s.View.CursorStart = 6;
    s.View.CursorEnd = 7;
    s.View.CursorColumn = 79;
    s.View.CursorRow = 24;
    vt.Feed(writer.Frame(s.View, options));
    ExpectShows(vt, s, options);
    EXPECT_EQ(vt.CursorColumn(), c.Left + 79);
    EXPECT_EQ(vt.CursorRow(), c.Top + 24);
    // A cursor on the row not shown is hidden.
    s.View.CursorRow = 0;
    vt.Feed(writer.Frame(s.View, options));
    EXPECT_EQ(vt.CursorVisible(), c.Top >= 0);
  }
}

TEST(TermWriterFrame, BlinkModeRedrawsOnlyBit7Cells) {
  Screen s(' ', 0x1F);
  s.Text(0, 4, "hot", 0xCF);
  TermWriter writer;
  TermOptions options;
  VtScreen vt;
  vt.Feed(writer.Frame(s.View, options));
  s.View.Blink = true;
  std::string out = writer.Frame(s.View, options);
  EXPECT_EQ(out, "\x1b[5H\x1b[5;41mhot");
  vt.Feed(out);
  ExpectShows(vt, s, options);
}

TEST(TermWriterFrame, SmallNoticeThenFullRedraw) {
  Screen s('x', 0x1F);
  TermWriter writer;
  TermOptions small;
  small.Columns = 80;
  small.Rows = 24;
  VtScreen vt(80, 24);
  vt.Feed(writer.SmallNotice(small));
  EXPECT_NE(vt.RowText(11).find("The terminal is too small: 80 x 24."), std::string::npos);
  EXPECT_NE(vt.RowText(12).find("Please make it at least 80 x 25."), std::string::npos);
  EXPECT_FALSE(vt.CursorVisible());
  VtScreen big;
  TermOptions options;
  big.Feed(writer.Frame(s.View, options));
  ExpectShows(big, s, options);
}

// Random edits frame after frame: whatever the writer skips, repeats or
// reorders, the terminal must end up showing exactly the screen, in every
// character set, with each kind of REP (the model repeats what the
// terminal it stands for repeats), and wherever the terminal's size puts it.
TEST(TermWriterFrame, RandomEditsAlwaysShowTheScreen) {
  struct Mode { bool Eight; TermCharset Charset; TermRep Rep; VtRep Model; int Columns = 80, Rows = 25; };
  const Mode modes[] = {
      {false, TermCharset::Utf8, TermRep::None, VtRep::None},
      {true, TermCharset::Utf8, TermRep::None, VtRep::None},
      {false, TermCharset::Utf8, TermRep::Any, VtRep::Any},
      {false, TermCharset::Utf8, TermRep::Ascii, VtRep::Ascii},
      {true, TermCharset::LineDrawing, TermRep::Ascii, VtRep::Ascii},
      {false, TermCharset::LineDrawing, TermRep::None, VtRep::None},
      {false, TermCharset::Ascii, TermRep::Any, VtRep::Ascii},
      {false, TermCharset::Utf8, TermRep::Any, VtRep::Any, 80, 24},
      {false, TermCharset::Utf8, TermRep::None, VtRep::None, 101, 31},
      {false, TermCharset::LineDrawing, TermRep::Ascii, VtRep::Ascii, 132, 24},
  };
  std::mt19937 random(7);
  Screen s;
  TermWriter writer;
  for (const Mode& mode : modes) {
    TermOptions options;
    options.EightColours = mode.Eight;
    options.Charset = mode.Charset;
    options.Rep = mode.Rep;
    options.Columns = mode.Columns;
    options.Rows = mode.Rows;
    TermPlacement place = TermPlace(mode.Columns, mode.Rows);
    VtScreen vt(mode.Columns, mode.Rows, mode.Model);
    writer.Invalidate();
    for (int frame = 0; frame < 300; ++frame) {
      int edits = random() % 40;
      for (int e = 0; e < edits; ++e) {
        int at = random() % 2000, length = 1 + random() % 12;
        uint8_t ch = random() % 256, attr = random() % 4 == 0 ? random() % 256 : 0x1F;
        for (int i = at; i < std::min(at + length, 2000); ++i) s.Put(i % 80, i / 80, ch, attr);
      }
      if (random() % 10 == 0) s.View.Blink = !s.View.Blink;
      s.View.PointerShown = random() % 3 == 0;
      s.View.PointerX = random() % 640;
      s.View.PointerY = random() % 200;
      s.View.CursorColumn = random() % 80;
      s.View.CursorRow = random() % 25;
      s.View.CursorStart = random() % 2 ? 6 : 0x20;
      s.View.CursorEnd = 7;
      vt.Feed(writer.Frame(s.View, options));
      ExpectShows(vt, s, options);
      bool visible = s.View.CursorStart == 6 && s.View.CursorRow >= place.FirstRow;
      ASSERT_EQ(vt.CursorVisible(), visible);
      if (visible) {
        ASSERT_EQ(vt.CursorColumn(), s.View.CursorColumn + place.Left);
        ASSERT_EQ(vt.CursorRow(), s.View.CursorRow + place.Top);
      }
    }
  }
}

TEST(TermScreenText, RowsAboveTheCursorFromTheFirstNonBlank) {
  Screen s;
  s.Text(0, 1, "Banner \xB0 line", 0x70);
  s.Text(0, 2, "second", 0x70);
  s.Text(0, 6, "below the cursor", 0x07);
  s.Put(79, 1, 0xFF, 0x70);                            // trailing no-break blank
  EXPECT_EQ(TermScreenText(s.Cells, 4), "Banner \u2591 line\nsecond\n\n");
  EXPECT_EQ(TermScreenText(s.Cells, 4, TermCharset::LineDrawing), "Banner . line\nsecond\n\n");
  EXPECT_EQ(TermScreenText(s.Cells, 0), "");
  Screen blank;
  EXPECT_EQ(TermScreenText(blank.Cells, 24), "");
}

// The frame that follows a blank screen after `edit`, without the first frame.
template <typename Edit>
std::string DiffAfter(const TermOptions& options, Edit edit) {
  Screen s(' ', 0x07);
  TermWriter writer;
  writer.Frame(s.View, options);
  edit(s);
  return writer.Frame(s.View, options);
}

TEST(TermWriterRep, RunsOfOneGlyphAsBytes) {
  auto fill = [](int column, int row, int count, uint8_t ch, uint8_t attr) {
    return [=](Screen& s) { for (int i = 0; i < count; ++i) s.Put(column + i, row, ch, attr); };
  };
  struct Case { TermRep Rep; int Column, Count; uint8_t Glyph; const char* Bytes; };
  const Case cases[] = {
      {TermRep::Any, 0, 80, 0xB1, "\x1b[H\x1b[97;44m\u2592\x1b[79b"},    // a desktop row
      {TermRep::Any, 10, 2, 0xB1, "\x1b[1;11H\x1b[97;44m\u2592\u2592"},  // REP no shorter
      {TermRep::Any, 10, 3, 0xB1, "\x1b[1;11H\x1b[97;44m\u2592\x1b[2b"}, // 3-byte glyph: 3 pay
      {TermRep::Any, 10, 5, 'x', "\x1b[1;11H\x1b[97;44mxxxxx"},           // REP no shorter
      {TermRep::Any, 10, 6, 'x', "\x1b[1;11H\x1b[97;44mx\x1b[5b"},
      {TermRep::Any, 70, 10, '-', "\x1b[1;71H\x1b[97;44m-\x1b[9b"},       // up to the right edge
      {TermRep::Ascii, 0, 80, 0xCD, nullptr},                             // tmux: one-byte only
      {TermRep::Ascii, 0, 80, 0xB1, "\x1b[H\x1b[97;44m\x0e" "a\x1b[79b"},   // but exact line glyphs
      {TermRep::Ascii, 0, 80, 0xC4, "\x1b[H\x1b[97;44m\x0eq\x1b[79b"},
      {TermRep::Ascii, 0, 80, '=', "\x1b[H\x1b[97;44m=\x1b[79b"},
      {TermRep::None, 0, 80, '=', nullptr},
  };
  for (const Case& c : cases) {
    TermOptions options;
    options.Rep = c.Rep;
    std::string out = DiffAfter(options, fill(c.Column, 0, c.Count, c.Glyph, 0x1F));
    if (c.Bytes) {
      EXPECT_EQ(out, c.Bytes) << int(c.Rep) << " " << c.Count << " x " << int(c.Glyph);
    } else {
      EXPECT_EQ(out.find('b'), std::string::npos) << out;
      EXPECT_EQ(out.size(), std::string("\x1b[H\x1b[97;44m").size() + c.Count * std::strlen(Cp437Utf8(c.Glyph)));
    }
  }
}

TEST(TermWriterRep, RunEndsAtTheRowStyleAndTheLastChangedCell) {
  TermOptions options;
  options.Rep = TermRep::Any;
  // A run across two rows is one REP per row.
  EXPECT_EQ(DiffAfter(options, [](Screen& s) { for (int i = 70; i < 90; ++i) s.Put(i % 80, i / 80, '#', 0x07); }),
            "\x1b[1;71H#\x1b[9b\n\r#\x1b[9b");
  // A change of colour inside the run starts a new one.
  EXPECT_EQ(DiffAfter(options, [](Screen& s) {
              for (int i = 0; i < 20; ++i) s.Put(i, 3, '#', i < 10 ? 0x07 : 0x0E);
            }),
            "\x1b[4H#\x1b[9b\x1b[93m#\x1b[9b");
  // tmux: a run of the shade in the line-drawing set, shifted back for UTF-8.
  TermOptions tmux;
  tmux.Rep = TermRep::Ascii;
  EXPECT_EQ(DiffAfter(tmux, [](Screen& s) { s.Text(0, 0, "\xB1\xB1\xB1\xB1\xB1\xB1\xC9q", 0x07); }),
            "\x1b[H\x0e" "a\x1b[5b\x0f\u2554q");
  // Cells that already show the glyph are not rewritten past the last change.
  Screen s(0xB1, 0x1F);
  TermWriter writer;
  writer.Frame(s.View, options);
  s.Put(5, 2, 'A', 0x1F);
  writer.Frame(s.View, options);
  s.Put(5, 2, 0xB1, 0x1F);
  EXPECT_EQ(writer.Frame(s.View, options), "\b\u2592");
}

// The first frame of a patterned desktop: REP brings it far below a frame
// of plain glyphs, and the terminal still shows every cell.
TEST(TermWriterRep, DesktopFrameShowsTheScreen) {
  Screen s(0xB1, 0x1F);
  s.Text(0, 0, "  Quinmox title bar  ", 0x1F);
  for (int column = 10; column < 40; ++column) s.Put(column, 5, 0xCD, 0x3F);
  for (TermRep rep : {TermRep::None, TermRep::Any}) {
    TermOptions options;
    options.Rep = rep;
    TermWriter writer;
    VtScreen vt;
    std::string out = writer.Frame(s.View, options);
    vt.Feed(out);
    ExpectShows(vt, s, options);
    if (rep == TermRep::Any) EXPECT_LT(out.size(), 600u);
    else EXPECT_GT(out.size(), 5000u);
  }
}

// Without UTF-8: the byte each of the 256 glyphs goes out as, in the ASCII
// set and in the line-drawing set (g: shifted into G1, the VT100 graphics).
TEST(TermWriterCharset, EveryGlyphsByte) {
  const char* const kAscii[16] = {
      " oov****#o#oodd*", "><|!PS-|^v><L-^v", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
      "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~^",
      "CueaaaaceeeiiiAA", "EaAooouuyOUcLYPf", "aiounNao?--//!<>", ".:#|++++++|+++++",
      "++++-++++++++=++", "+++++++++++#_||\"", "aBGpSsutFOOd8fen", "=+><()/~o..vn2# "};
  const char* const kLine[16] = {
      " oov`**~#o#oodd*", "><|!PS-|^v><L-^v", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
      "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~^",
      "CueaaaaceeeiiiAA", "EaAooouuyOUc}YPf", "aiounNao?--//!<>", "aaaxuuukkuxkjjjk",
      "mvwtqnttmlvwtqnv", "vwwmmllnnjl#_||\"", "aBG{SsutFOOd8fen", "=gzy()/~f~~vn2# "};
  const char* const kShifted[16] = {
      "....g..g........", "................", "................", "................",
      "................", "................", "................", "................",
      "................", "............g...", "................", "gggggggggggggggg",
      "gggggggggggggggg", "ggggggggggg.....", "...g............", ".ggg....ggg....."};
  for (int code = 0; code < 256; ++code) {
    for (TermCharset charset : {TermCharset::Ascii, TermCharset::LineDrawing}) {
      TermOptions options;
      options.Charset = charset;
      std::string out = DiffAfter(options, [code](Screen& s) { s.Put(0, 0, uint8_t(code), 0x07); });
      bool line = charset == TermCharset::LineDrawing;
      const char* row = line ? kLine[code / 16] : kAscii[code / 16];
      char byte = row[code % 16];
      std::string want = "\x1b[H";
      if (code == 0xDB) want += "\x1b[30;47m ";          // full block: blank, colours swapped
      else if (byte == ' ') want = "";                    // sent as the blank already shown
      else want += (line && kShifted[code / 16][code % 16] == 'g' ? "\x0e" : "") + std::string(1, byte);
      EXPECT_EQ(out, want) << std::hex << code << (line ? " line drawing" : " ascii");
    }
  }
}

// Without UTF-8 double and single lines go out as the same bytes: a frame
// that only swaps one for the other sends nothing, and a cell whose sent
// byte or colour changes is sent alone.
TEST(TermWriterCharset, ComparesWhatIsSent) {
  struct Case { TermCharset Charset; const char* After; uint8_t Attr; const char* Bytes; };
  const Case cases[] = {
      {TermCharset::LineDrawing, "\xDA\xC4\xC4\xBF", 0x1F, ""},             // single for double
      {TermCharset::Ascii, "\xDA\xC4\xC4\xBF", 0x1F, "\x1b[1;2H\x1b[97;44m--"},   // = to -, + kept
      {TermCharset::LineDrawing, "\xC9\xCD\xCD\xBB", 0x1E, "\x1b[H\x1b[93;44mlqqk"},
      {TermCharset::LineDrawing, "\xC9\xCDx\xBB", 0x1F, "\x1b[1;3H\x1b[97;44m\x0fx"},
      {TermCharset::Utf8, "\xDA\xC4\xC4\xBF", 0x1F, "\x1b[H\x1b[97;44m\u250c\u2500\u2500\u2510"},
  };
  for (const Case& c : cases) {
    TermOptions options;
    options.Charset = c.Charset;
    Screen s(' ', 0x07);
    s.Text(0, 0, "\xC9\xCD\xCD\xBB", 0x1F);
    TermWriter writer;
    writer.Frame(s.View, options);
    s.Text(0, 0, c.After, c.Attr);
    EXPECT_EQ(writer.Frame(s.View, options), c.Bytes) << int(c.Charset) << " " << c.Bytes;
  }
}

TEST(TermWriterCharset, ShiftsOnlyWhereTheSetsDiffer) {
  Screen s(' ', 0x07);
  s.Text(0, 0, "\xDA\xC4\xBF", 0x07);
  s.Text(0, 1, "\xB3 A \xB3", 0x07);                      // blank and A read alike in both sets
  s.Text(0, 2, "\xC0\xC4\xD9ok", 0x07);
  TermOptions options;
  options.Charset = TermCharset::LineDrawing;
  TermWriter writer;
  std::string out = writer.Frame(s.View, options);
  EXPECT_EQ(out.substr(0, 21), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b)0\x0f");
  EXPECT_NE(out.find("\x0elqk"), std::string::npos) << out;
  EXPECT_NE(out.find("x A x"), std::string::npos) << out;
  EXPECT_NE(out.find("mqj\x0fok"), std::string::npos) << out;
  VtScreen vt;
  vt.Feed(out);
  ExpectShows(vt, s, options);
  writer.Invalidate();                                    // the shell may have left G1 shifted in
  vt.Feed("\x0e");
  vt.Feed(writer.Frame(s.View, options));
  ExpectShows(vt, s, options);
  EXPECT_EQ(writer.SmallNotice(options).substr(0, 18), "\x1b[0m\x1b[?25l\x1b[H\x1b[2J\x0f");
}

}  // namespace
