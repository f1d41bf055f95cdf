// Saved screen regions, rectangle copies, panels and window scrolling.
#include <cstring>
#include <string>
#include "tui/regions.h"
#include "tui/screen_output.h"
#include "tui_fixture.h"

namespace {

using RegionsTest = TuiTest;

// Two bytes per cell, row by row: 80 x 25 cells take 4000 bytes, so the bottom-right cell has its
// character at 3998 and its attribute at 3999.
TEST_F(RegionsTest, FullScreenSaveAndRestoreBringsBackEveryCell) {
  FillPattern();
  uint8_t* saved = SaveRegion(1, 1, 80, 25);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved[0], PatternChar(1, 1));
  EXPECT_EQ(saved[3998], PatternChar(80, 25));
  EXPECT_EQ(saved[3999], PatternAttr(80, 25));
  // Wipes the pattern so that the checks below can pass only through the restore.
  Fill(' ', 0x07);
  RestoreRegion(1, 1, 80, 25, saved);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(ScreenChar(column, row), PatternChar(column, row)) << column << "," << row;
      ASSERT_EQ(ScreenAttr(column, row), PatternAttr(column, row)) << column << "," << row;
    }
}

// Both corners belong to the region, so equal corners mean one cell and two bytes. The neighbours
// must keep the blanks of the Fill.
TEST_F(RegionsTest, OneCellRegion) {
  FillPattern();
  uint8_t* saved = SaveRegion(7, 9, 7, 9);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved[0], PatternChar(7, 9));
  EXPECT_EQ(saved[1], PatternAttr(7, 9));
  Fill(' ', 0x07);
  RestoreRegion(7, 9, 7, 9, saved);
  EXPECT_EQ(ScreenChar(7, 9), PatternChar(7, 9));
  EXPECT_EQ(ScreenAttr(7, 9), PatternAttr(7, 9));
  EXPECT_EQ(ScreenChar(8, 9), ' ');
  EXPECT_EQ(ScreenChar(6, 9), ' ');
  EXPECT_EQ(ScreenChar(7, 10), ' ');
}

// SaveRegion can return null, and its result may be passed on to RestoreRegion without a check.
TEST_F(RegionsTest, RestoringANullBufferChangesNothing) {
  FillPattern();
  RestoreRegion(1, 1, 80, 25, nullptr);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(ScreenChar(column, row), PatternChar(column, row));
}

// The first rectangle has width 9 - 10 + 1 = 0, the second height 0. The first ReadRect below even
// has width -1, which must not turn into a large count.
TEST_F(RegionsTest, AnEmptyRectangleGetsNoBuffer) {
  EXPECT_EQ(SaveRegion(10, 5, 9, 5), nullptr);
  EXPECT_EQ(SaveRegion(10, 5, 10, 4), nullptr);
  uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ReadRect(10, 5, 8, 5, buffer);   // no cell: the buffer is not touched
  ReadRect(10, 5, 10, 4, buffer);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[3], 0xEE);
}

TEST_F(RegionsTest, ARectangleBeyond16BitSizeGetsNoBuffer) {
  // 200 x 200 cells need 80000 bytes; a size wrapped to 16 bits would get a
  // short buffer that the copy then overruns.
  EXPECT_EQ(SaveRegion(1, 1, 200, 200), nullptr);
  // 160 x 200 x 2 = 64000 stays below 65536, whereas 80000 would wrap to 14464. The size alone
  // decides; the region may be larger than the screen.
  uint8_t* saved = SaveRegion(1, 1, 160, 200);   // 64000 bytes still fit
  EXPECT_NE(saved, nullptr);
  RestoreRegion(1, 1, 160, 200, saved);
}

TEST_F(RegionsTest, ReadRectIsRowByRowCharacterThenAttribute) {
  FillPattern();
  // 14 bytes, of which the 2 x 2 rectangle fills 8; the rest keep 0xEE and show an overrun.
  uint8_t buffer[3 * 2 * 2 + 2];
  memset(buffer, 0xEE, sizeof buffer);
  ReadRect(79, 24, 80, 25, buffer + 0);   // 2 x 2 at the bottom-right corner
  const uint8_t want[] = {
      PatternChar(79, 24), PatternAttr(79, 24), PatternChar(80, 24), PatternAttr(80, 24),
      PatternChar(79, 25), PatternAttr(79, 25), PatternChar(80, 25), PatternAttr(80, 25),
  };
  EXPECT_EQ(memcmp(buffer, want, sizeof want), 0);
  EXPECT_EQ(buffer[8], 0xEE);   // nothing beyond the rectangle
  // WriteRect puts a buffer elsewhere and leaves the buffer the caller's.
  WriteRect(1, 1, 2, 2, buffer);
  EXPECT_EQ(ScreenChar(1, 1), PatternChar(79, 24));
  EXPECT_EQ(ScreenAttr(2, 2), PatternAttr(80, 25));
  EXPECT_EQ(ScreenChar(3, 1), PatternChar(3, 1));
  EXPECT_EQ(buffer[0], PatternChar(79, 24));
}

TEST_F(RegionsTest, DrawPanelFrameInteriorThenShadowOutsideTheFrame) {
  Fill('.', 0x07);
  DrawPanel(10, 5, 20, 8, 1, 0x1F, 0x4F, 0x08);
  // The loop goes beyond panel and shadow on all sides, so a cell painted outside them is found by
  // its attribute.
  for (int row = 4; row <= 10; ++row)
    for (int column = 8; column <= 24; ++column) {
      bool frame = column >= 10 && column <= 20 && row >= 5 && row <= 8 &&
                   (column == 10 || column == 20 || row == 5 || row == 8);
      bool inside = column >= 11 && column <= 19 && row >= 6 && row <= 7;
      // The shadow lies one row down and two columns to the right: row 9 from column 12 to 22, and
      // columns 21 and 22 from row 6. It changes the attribute and leaves the character, as the
      // dots show.
      bool shadow = (row == 9 && column >= 12 && column <= 22) ||
                    (row >= 6 && row <= 9 && column >= 21 && column <= 22);
      uint8_t want = frame ? 0x1F : inside ? 0x4F : shadow ? 0x08 : 0x07;
      EXPECT_EQ(ScreenAttr(column, row), want) << column << "," << row;
      if (shadow) {
        EXPECT_EQ(ScreenChar(column, row), '.') << column << "," << row;
      }
      if (inside) {
        EXPECT_EQ(ScreenChar(column, row), ' ') << column << "," << row;
      }
    }
  EXPECT_EQ(ScreenChar(10, 5), 0xDA);
  EXPECT_EQ(ScreenChar(20, 8), 0xD9);
}

TEST_F(RegionsTest, ScrollUpMovesOnlyTheWindow) {
  // Row n is filled with the nth letter and has attribute n, so every cell tells which row it came
  // from.
  for (int row = 1; row <= 25; ++row) PutString(1, row, 80, std::string(80, char('@' + row)).c_str(), row);
  ScrollUp(2, 5, 78, 23, 1, 0x17);
  for (int row = 1; row <= 25; ++row) {
    char own = char('@' + row);
    bool inWindow = row >= 5 && row <= 23;
    EXPECT_EQ(ScreenChar(1, row), own) << row;
    EXPECT_EQ(ScreenChar(79, row), own) << row;
    EXPECT_EQ(ScreenChar(80, row), own) << row;
    // Inside the window each row takes the text of the one below: row 5 shows F instead of E. Row
    // 23 has none to take and becomes blank. Columns 1, 79 and 80 lie outside and keep their
    // letter.
    char want = !inWindow ? own : row == 23 ? ' ' : char(own + 1);
    EXPECT_EQ(Cells(row, 2, 78), std::string(77, want)) << row;
    // Attributes move together with the characters; 0x17 goes only to the row that came free.
    EXPECT_EQ(ScreenAttr(40, row), !inWindow ? row : row == 23 ? 0x17 : row + 1) << row;
  }
}

// The opposite direction: row 6 gets the E of row 5 and row 23 the letter of row 22, whose old
// text is lost at the bottom. Row 24 and column 1 are outside the window and stay.
TEST_F(RegionsTest, ScrollDownBlanksTheTopRowOfTheWindow) {
  for (int row = 1; row <= 25; ++row) PutString(1, row, 80, std::string(80, char('@' + row)).c_str(), 7);
  ScrollDown(2, 5, 78, 23, 1, 0x17);
  EXPECT_EQ(Cells(5, 2, 78), std::string(77, ' '));
  EXPECT_EQ(ScreenAttr(2, 5), 0x17);
  EXPECT_EQ(ScreenChar(2, 6), '@' + 5);
  EXPECT_EQ(ScreenChar(78, 23), '@' + 22);
  EXPECT_EQ(ScreenChar(2, 24), '@' + 24);
  EXPECT_EQ(ScreenChar(1, 5), '@' + 5);
}

}  // namespace
