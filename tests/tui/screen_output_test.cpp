// Direct screen output: strings, fields, cells, attributes, frames, boxes,
// shadows and the whole-screen services.
#include <string>
#include "platform/pc.h"
#include "tui/screen_output.h"
#include "tui_fixture.h"

namespace {

// Each test draws on a screen of '.' cells with attribute 0x07 and reads video memory back, so a
// cell that still holds that pair counts as untouched. SetUp lays the dots after the base class
// has reset the machine, and tests that draw several times fill again in between. The output
// routines take the column first and count from 1, while Cells takes the row first. Later tests
// change BIOS data words to move the target address or the reported size.
class ScreenOutputTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    Fill('.', 0x07);
  }
};

// A '.' in Shown stands for a cell that must stay untouched, so Text must not contain one.
struct WriteCase {
  const char* Name;
  int16_t (*Put)(int16_t, int16_t, int16_t, const char*, int16_t);
  int16_t Width;
  const char* Text;
  int16_t Result;
  const char* Shown;   // columns 10..19 of row 3 afterwards
};

// PutString treats the width as a minimum and returns the text length; PutField treats it as exact
// and returns only the text characters written. "AB" in a field of 5 therefore gives 2, although
// five cells change.
TEST_F(ScreenOutputTest, PutStringAndPutFieldWidths) {
  const WriteCase cases[] = {
      {"string, width 0: text only", PutString, 0, "ABC", 3, "ABC......."},
      {"string, wider slot: blanks after", PutString, 6, "ABC", 3, "ABC   ...."},
      {"string, narrower slot: whole text", PutString, 2, "ABCDE", 5, "ABCDE....."},
      {"string, empty text in a slot", PutString, 4, "", 0, "    ......"},
      {"field, longer text is cut", PutField, 3, "ABCDE", 3, "ABC......."},
      {"field, shorter text padded", PutField, 5, "AB", 2, "AB   ....."},
      {"field, empty text: all blanks", PutField, 4, "", 0, "    ......"},
      {"field, width 0 writes nothing", PutField, 0, "AB", 0, ".........."},
  };
  for (const WriteCase& c : cases) {
    // Without a fresh fill, cells from a longer earlier case would show up in the next one.
    Fill('.', 0x07);
    EXPECT_EQ(c.Put(10, 3, c.Width, c.Text, 0x1E), c.Result) << c.Name;
    EXPECT_EQ(Cells(3, 10, 19), c.Shown) << c.Name;
    // Padding blanks carry the new attribute too: for "ABC   ...." columns 10 to 15 need 0x1E and
    // 16 to 19 keep 0x07.
    for (int column = 10; column <= 19; ++column)
      EXPECT_EQ(ScreenAttr(column, 3), c.Shown[column - 10] == '.' ? 0x07 : 0x1E)
          << c.Name << " column " << column;
    EXPECT_EQ(ScreenChar(9, 3), '.') << c.Name;
  }
}

TEST_F(ScreenOutputTest, RunsPastColumn80ContinueOnTheNextRow) {
  // Two of the six cells fit in columns 79 and 80; the other two letters and both blanks land in
  // columns 1 to 4 of row 4.
  PutString(79, 3, 6, "ABCD", 0x1E);
  EXPECT_EQ(Cells(3, 78, 80), ".AB");
  EXPECT_EQ(Cells(4, 1, 5), "CD  .");
  PutField(80, 10, 3, "XYZW", 0x1E);
  EXPECT_EQ(ScreenChar(80, 10), 'X');
  EXPECT_EQ(Cells(11, 1, 3), "YZ.");
  PutAttrs(80, 12, 2, 0x70);
  EXPECT_EQ(ScreenAttr(80, 12), 0x70);
  EXPECT_EQ(ScreenAttr(1, 13), 0x70);
  EXPECT_EQ(ScreenAttr(2, 13), 0x07);
}

TEST_F(ScreenOutputTest, PutCharsWritesNulBytesAsCells) {
  // The count alone sets the length, so the array needs no terminator and a zero byte does not end
  // the run.
  const char bytes[] = {'A', 0, 'B', 0};
  EXPECT_EQ(PutChars(5, 2, 4, bytes, 0x4F), 4);
  EXPECT_EQ(ScreenChar(5, 2), 'A');
  EXPECT_EQ(ScreenChar(6, 2), 0);
  EXPECT_EQ(ScreenChar(7, 2), 'B');
  EXPECT_EQ(ScreenChar(8, 2), 0);
  EXPECT_EQ(ScreenAttr(8, 2), 0x4F);
  EXPECT_EQ(ScreenChar(9, 2), '.');
  // With a count of 0 the 'A' from the first call must survive.
  EXPECT_EQ(PutChars(5, 2, 0, "Z", 0x4F), 0);
  EXPECT_EQ(ScreenChar(5, 2), 'A');
}

TEST_F(ScreenOutputTest, PutCellAndPutAttrs) {
  // The character comes back unsigned: 0xDB as a signed byte would be -37 and fail the comparison.
  EXPECT_EQ(PutCell(1, 1, 0xDB, 0x2F), 0xDB);
  EXPECT_EQ(ScreenChar(1, 1), 0xDB);
  EXPECT_EQ(ScreenAttr(1, 1), 0x2F);
  EXPECT_EQ(PutAttrs(3, 5, 4, 0x70), 4);
  EXPECT_EQ(Cells(5, 3, 6), "....");   // characters stay
  for (int column = 3; column <= 6; ++column) EXPECT_EQ(ScreenAttr(column, 5), 0x70);
  EXPECT_EQ(ScreenAttr(2, 5), 0x07);
  EXPECT_EQ(ScreenAttr(7, 5), 0x07);
  EXPECT_EQ(PutAttrs(3, 6, 0, 0x70), 0);
  EXPECT_EQ(ScreenAttr(3, 6), 0x07);
}

TEST_F(ScreenOutputTest, PrintAtFormatsThenWritesWithoutPadding) {
  // The length is 8 + 1 + 3 + 1 + 2 = 15, so the text fills columns 2 to 16 and column 17 stays
  // untouched.
  EXPECT_EQ(PrintAt(2, 1, 0x1F, "%s %3d|%02X", "MENU.MNU", 7, 10), 15);
  EXPECT_EQ(Cells(1, 2, 17), "MENU.MNU   7|0A.");
  EXPECT_EQ(ScreenAttr(16, 1), 0x1F);
  EXPECT_EQ(ScreenAttr(17, 1), 0x07);
  EXPECT_EQ(PrintAt(2, 2, 0x1F, "%s", ""), 0);
  EXPECT_EQ(ScreenChar(2, 2), '.');
  EXPECT_EQ(ScreenAttr(2, 2), 0x07);
}

TEST_F(ScreenOutputTest, PrintAtCutsResultsBeyondItsWorkBufferAt255) {
  std::string text(300, 'x');
  // The result counts the cells written, not the 300 characters that the format asks for.
  EXPECT_EQ(PrintAt(1, 5, 0x1F, "%s", text.c_str()), 255);
  // 255 cells from row 5: rows 5-7 full, row 8 columns 1..15.
  EXPECT_EQ(ScreenChar(15, 8), 'x');
  EXPECT_EQ(ScreenChar(16, 8), '.');
}

struct BoxStyle {
  int16_t Style;
  uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Vertical, Horizontal;
};

TEST_F(ScreenOutputTest, DrawBoxPiecesByStyle) {
  // Styles 1 and 2 have their own pieces; the values tried on either side of them, 0, 3 and -1,
  // all fall back to 0xDB.
  const BoxStyle styles[] = {
      {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
      {2, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
      {0, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {3, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {-1, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
  };
  for (const BoxStyle& s : styles) {
    Fill('.', 0x07);
    DrawBox(10, 5, 20, 8, s.Style, 0x3F);
    // The scan includes a margin of one cell around the box, and the interior must keep its dots
    // because DrawBox does not clear it.
    for (int row = 4; row <= 9; ++row)
      for (int column = 9; column <= 21; ++column) {
        bool left = column == 10, right = column == 20, top = row == 5, bottom = row == 8;
        bool inside = column >= 10 && column <= 20 && row >= 5 && row <= 8;
        uint8_t want = '.';
        // Corners come first, since a corner cell also meets the edge conditions further down.
        if (inside && top && left) want = s.TopLeft;
        else if (inside && top && right) want = s.TopRight;
        else if (inside && bottom && left) want = s.BottomLeft;
        else if (inside && bottom && right) want = s.BottomRight;
        else if (inside && (left || right)) want = s.Vertical;
        else if (inside && (top || bottom)) want = s.Horizontal;
        EXPECT_EQ(ScreenChar(column, row), want)
            << "style " << s.Style << " at " << column << "," << row;
        EXPECT_EQ(ScreenAttr(column, row), want == '.' ? 0x07 : 0x3F)
            << "style " << s.Style << " at " << column << "," << row;
      }
  }
}

TEST_F(ScreenOutputTest, ClearBoxBlanksTheInteriorOnly) {
  // The coordinates are those of the frame, so the blanked area starts one cell inside them on
  // each side.
  ClearBox(10, 5, 20, 8, 0x4F);
  for (int row = 4; row <= 9; ++row)
    for (int column = 9; column <= 21; ++column) {
      bool interior = column >= 11 && column <= 19 && row >= 6 && row <= 7;
      EXPECT_EQ(ScreenChar(column, row), interior ? ' ' : '.') << column << "," << row;
      EXPECT_EQ(ScreenAttr(column, row), interior ? 0x4F : 0x07) << column << "," << row;
    }
}

TEST_F(ScreenOutputTest, ClearBoxOfANarrowBoxBlanksOneColumn) {
  ClearBox(10, 5, 12, 8, 0x4F);
  for (int row = 5; row <= 8; ++row) {
    bool interior = row == 6 || row == 7;
    EXPECT_EQ(Cells(row, 9, 13), interior ? ".. .." : ".....") << row;
  }
  // No interior column: nothing at all is written.
  Fill('.', 0x07);
  // Columns 10 and 11 are both frame, which leaves 11 - 10 - 1 = 0 columns to blank.
  ClearBox(10, 5, 11, 8, 0x4F);
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(Cells(row, 9, 13), ".....") << row;
}

TEST_F(ScreenOutputTest, DrawShadowRecoloursTheShadowCellsOnly) {
  DrawShadow(10, 5, 20, 8, 0x08);
  for (int row = 1; row <= 12; ++row)
    for (int column = 1; column <= 30; ++column) {
      // The shadow lies two columns right of the box and one row below it; the two strips overlap
      // at row 9, columns 21 and 22.
      bool bottom = row == 9 && column >= 12 && column <= 22;
      bool right = row >= 6 && row <= 9 && column >= 21 && column <= 22;
      EXPECT_EQ(ScreenAttr(column, row), bottom || right ? 0x08 : 0x07) << column << "," << row;
      EXPECT_EQ(ScreenChar(column, row), '.') << column << "," << row;
    }
}

TEST_F(ScreenOutputTest, MonochromeAdapterWritesToSegmentB000) {
  // Setting both bits 4 and 5 gives the value 3, which selects the monochrome segment.
  PokeWord(BiosDataSeg, BdaEquipment, PeekWord(BiosDataSeg, BdaEquipment) | 0x30);
  PokeByte(0xB000, 0, 0);
  PutString(1, 1, 0, "M", 0x07);
  PutString(2, 2, 0, "N", 0x70);
  EXPECT_EQ(PeekByte(0xB000, 0), 'M');
  // Row 2, column 2 is at 1 * 160 + 1 * 2 = 162, with its attribute in the next byte.
  EXPECT_EQ(PeekByte(0xB000, 162), 'N');
  EXPECT_EQ(PeekByte(0xB000, 163), 0x70);
  EXPECT_EQ(PeekByte(0xB800, 0), '.');
  EXPECT_EQ(VideoBase(), FarPtr(0xB000, 0));
  // Bits 4-5 = 2 (80x25 colour) is a colour adapter.
  PokeWord(BiosDataSeg, BdaEquipment, (PeekWord(BiosDataSeg, BdaEquipment) & ~0x30) | 0x20);
  EXPECT_EQ(VideoBase(), FarPtr(0xB800, 0));
}

TEST_F(ScreenOutputTest, AddressesFollowThePageOffsetAndTheColumnCount) {
  PokeWord(BiosDataSeg, BdaPageOffset, 0x1000);
  EXPECT_EQ(VideoBase(), FarPtr(0xB800, 0x1000));
  PutCell(3, 2, 'P', 0x07);
  EXPECT_EQ(PeekByte(0xB800, 0x1000 + 160 + 4), 'P');
  // The offset goes back to 0 so that the 40-column check below depends on the row length alone:
  // row 2 then starts at byte 80.
  PokeWord(BiosDataSeg, BdaPageOffset, 0);
  PokeWord(BiosDataSeg, BdaScreenCols, 40);
  EXPECT_EQ(RowBytes(), 80);
  PutCell(1, 2, 'Q', 0x07);
  EXPECT_EQ(PeekByte(0xB800, 80), 'Q');
}

TEST_F(ScreenOutputTest, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  FillPattern();
  ClearScreen(0x1E);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // ASSERT ends the test at the first wrong cell instead of reporting up to 4000 failures.
      ASSERT_EQ(ScreenChar(column, row), ' ') << column << "," << row;
      ASSERT_EQ(ScreenAttr(column, row), 0x1E) << column << "," << row;
    }
  EXPECT_EQ(ScreenCursor().Column, 1);
  EXPECT_EQ(ScreenCursor().Row, 1);
}

TEST_F(ScreenOutputTest, ScreenSizeAndBlink) {
  int16_t columns = 0, rows = 0;
  ScreenSize(&columns, &rows);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(rows, 25);
  // The BIOS byte holds the number of rows less one, so 42 must be reported as 43.
  PokeByte(BiosDataSeg, BdaScreenRows, 42);   // an EGA/VGA in 43-line mode
  ScreenSize(&columns, &rows);
  EXPECT_EQ(rows, 43);
  SetBlink(0);
  EXPECT_FALSE(ScriptBlinkEnabled());
  SetBlink(1);
  EXPECT_TRUE(ScriptBlinkEnabled());
}

}  // namespace
