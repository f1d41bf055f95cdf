// Power-on state of the emulated PC and the video BIOS services on it.
#include <gtest/gtest.h>
#include "platform/pc/backend.h"
#include "support/scripted.h"

namespace {

class VideoBios : public ::testing::Test {
 protected:
  void SetUp() override { ScriptReset("/nonexistent-qmx-folder"); }
  // Writes "row letter + column digit" cells over the whole screen.
  static void FillPattern() {
    // The character names the row and the attribute names the column, so a moved cell shows where
    // it came from. Row 2, column 9 lies at (2 * 80 + 9) * 2 = 338 and holds 'C' with attribute 9.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        PokeByte(0xB800, uint16_t((r * 80 + c) * 2), uint8_t('A' + r));
        PokeByte(0xB800, uint16_t((r * 80 + c) * 2 + 1), uint8_t(c));
      }
  }
};

TEST_F(VideoBios, PowerOnStateIsAColourScreenWithBlanksAndUnderlineCursor) {
  // Bits 4 and 5 of the equipment word give the initial video mode; 2 is 80x25 colour.
  EXPECT_EQ((BiosEquipment() >> 4) & 3, 2);
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaScreenCols), 80);
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaPageOffset), 0);
  // The BIOS data area stores the number of rows less one.
  EXPECT_EQ(PeekByte(BiosDataSeg, BdaScreenRows), 24);
  // Head equal to tail means an empty keyboard buffer.
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaKbdHead), 0x1E);
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaKbdTail), 0x1E);
  EXPECT_EQ(PcActivePage(), FarPtr(0xB800, 0));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), std::string(80, ' '));
  EXPECT_EQ(ScreenAttr(80, 25), 0x07);
  ScriptCursor cur = ScreenCursor();
  EXPECT_EQ(cur.Column, 1);
  EXPECT_EQ(cur.Row, 1);
  EXPECT_EQ(cur.Start, 6);
  EXPECT_EQ(cur.End, 7);
  EXPECT_TRUE(cur.Visible);
  EXPECT_TRUE(ScriptBlinkEnabled());
  uint8_t mode, cols, page;
  BiosGetVideoMode(&mode, &cols, &page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(page, 0);
}

TEST_F(VideoBios, MemoryIsSegmentOffsetAndLittleEndian) {
  // The low byte goes to the lower address, so 0x41 becomes the character and 0x1F the attribute
  // of the second cell.
  PokeWord(0xB800, 0x0002, 0x1F41);
  EXPECT_EQ(PeekByte(0xB800, 2), 0x41);
  EXPECT_EQ(PeekByte(0xB800, 3), 0x1F);
  // 0xB000 * 16 + 0x8002 and 0xB800 * 16 + 2 are both 0xB8002.
  EXPECT_EQ(PeekWord(0xB000, 0x8002), 0x1F41);  // same linear address
  EXPECT_EQ(ScreenChar(2, 1), 'A');
  EXPECT_EQ(ScreenAttr(2, 1), 0x1F);
  // 0xFFFF0 + 0xF is 0xFFFFF, which takes the low byte 0xEF; the high byte 0xBE wraps round to
  // address 0.
  PokeWord(0xFFFF, 0x000F, 0xBEEF);  // last byte of the megabyte, then wraps
  EXPECT_EQ(PeekByte(0x0000, 0), 0xBE);
}

TEST_F(VideoBios, MonochromeEquipmentShowsSegmentB000) {
  // Setting both bits turns the video field from 2 into 3, monochrome. The active page follows the
  // equipment word without a mode call.
  PokeWord(BiosDataSeg, BdaEquipment, uint16_t(BiosEquipment() | 0x30));
  EXPECT_EQ(PcActivePage(), FarPtr(0xB000, 0));
  PokeByte(0xB000, 0, 'M');
  EXPECT_EQ(ScreenChar(1, 1), 'M');
  BiosSetCursorPos(0, 0, 79);
  BiosWriteCharRepeat(0, 'x', 0x70, 2);  // BIOS writes follow the adapter too
  EXPECT_EQ(ScreenChar(80, 1), 'x');
  EXPECT_EQ(ScreenChar(1, 2), 'x');
}

TEST_F(VideoBios, CursorPositionAndShapeReadBack) {
  BiosSetCursorPos(0, 24, 79);
  // Bit 5 of the start line switches the cursor off, and the value must still read back unchanged
  // so that a program can save and restore the shape.
  BiosSetCursorShape(0x20, 0);
  uint8_t start, end, row, column;
  BiosReadCursor(0, &start, &end, &row, &column);
  EXPECT_EQ(start, 0x20);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  ScriptCursor cur = ScreenCursor();
  // The script helpers count columns and rows from 1, the BIOS calls from 0.
  EXPECT_EQ(cur.Column, 80);
  EXPECT_EQ(cur.Row, 25);
  EXPECT_FALSE(cur.Visible);
  BiosSetCursorPos(1, 3, 4);  // another page keeps its own place
  BiosReadCursor(0, &start, &end, &row, &column);
  EXPECT_EQ(row, 24);
}

TEST_F(VideoBios, WriteCharRepeatContinuesOverRowEndsAndKeepsTheCursor) {
  BiosSetCursorPos(0, 2, 78);
  // Four cells from column 78 of row 2 fill columns 78 and 79, then 0 and 1 of row 3. Counted from
  // 1, those are rows 3 and 4.
  BiosWriteCharRepeat(0, 0xB1, 0x1F, 4);
  EXPECT_EQ(ScreenRow(3).substr(76), "  \xB1\xB1");
  EXPECT_EQ(ScreenRow(4).substr(0, 3), "\xB1\xB1 ");
  EXPECT_EQ(ScreenAttr(2, 4), 0x1F);
  EXPECT_EQ(ScreenCursor().Column, 79);
  BiosSetCursorPos(0, 0, 0);
  BiosWriteCharRepeat(0, 'z', 0x07, 80 * 25);  // whole screen, as ClearScreen does
  EXPECT_EQ(ScreenRow(25), std::string(80, 'z'));
}

TEST_F(VideoBios, ScrollUpAndDownMoveTheWindowAndBlankWhatIsLeft) {
  // Each string is the three window columns of one screen row after the scroll. Row 7 lies just
  // below the window and must keep its letter.
  struct Case { bool up; uint8_t lines; std::string row3, row4, row6, row7; };
  // Before each scroll, rows 3 to 6 hold C, D, E and F. Up by 1 puts D in row 3 and blanks row 6;
  // down by 2 puts D in row 6 and blanks rows 3 and 4.
  const Case cases[] = {
      // window rows 3..6 (0-based 2..5), columns 10..12 (0-based 9..11)
      {true, 1, "DDD", "EEE", "   ", "GGG"},
      {true, 0, "   ", "   ", "   ", "GGG"},    // 0 lines blanks the window
      {true, 9, "   ", "   ", "   ", "GGG"},    // more lines than the window has
      {false, 1, "   ", "CCC", "EEE", "GGG"},
      {false, 2, "   ", "   ", "DDD", "GGG"},
  };
  for (const Case& c : cases) {
    // Refilled for each case, since the previous scroll has overwritten the window.
    FillPattern();
    // After the line count and the blank attribute come top, left, bottom and right, with the last
    // row and column inside the window.
    if (c.up) BiosScrollUp(c.lines, 0x4F, 2, 9, 5, 11);
    else BiosScrollDown(c.lines, 0x4F, 2, 9, 5, 11);
    SCOPED_TRACE(std::string(c.up ? "up " : "down ") + std::to_string(c.lines));
    EXPECT_EQ(ScreenRow(3).substr(9, 3), c.row3);
    EXPECT_EQ(ScreenRow(4).substr(9, 3), c.row4);
    EXPECT_EQ(ScreenRow(6).substr(9, 3), c.row6);
    EXPECT_EQ(ScreenRow(7).substr(9, 3), c.row7);
    EXPECT_EQ(ScreenRow(3).substr(8, 1), "C");   // left of the window untouched
    EXPECT_EQ(ScreenRow(3).substr(12, 1), "C");  // right of it too
  }
  FillPattern();
  BiosScrollUp(0, 0x4F, 2, 9, 5, 11);
  // Blanked cells take the attribute passed in, while the neighbour on the left keeps its column
  // number 8 from FillPattern.
  EXPECT_EQ(ScreenAttr(10, 3), 0x4F);
  EXPECT_EQ(ScreenAttr(9, 3), 8);
}

TEST_F(VideoBios, ScrollWindowBeyondTheScreenIsClipped) {
  FillPattern();
  // Only the last row is left after clipping. Row 24 keeps its pattern letter, 'A' + 23 = 'X'.
  BiosScrollUp(0, 0x07, 24, 0, 200, 200);
  EXPECT_EQ(ScreenRow(25), std::string(80, ' '));
  EXPECT_EQ(ScreenRow(24), std::string(80, 'X'));
  EXPECT_EQ(PeekByte(0xB800, 4000), 0x20);  // first byte after the page kept its blank
}

TEST_F(VideoBios, BlinkToggleAndVgaAnswers) {
  BiosSetBlink(0);
  EXPECT_FALSE(ScriptBlinkEnabled());
  BiosSetBlink(1);
  EXPECT_TRUE(ScriptBlinkEnabled());
  // Programs recognise an EGA or better by this value coming back changed; 0x20 is returned as it
  // was passed.
  EXPECT_NE(BiosEgaInfo(0x10), 0x10);
  EXPECT_EQ(BiosEgaInfo(0x20), 0x20);
}

}  // namespace
