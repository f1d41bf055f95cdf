// Menu window drawing, checked cell by cell on the scripted PC's screen.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "menu/menu_window.h"
#include "support/scripted.h"
#include "shell/globals.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

// Each part has its own attribute, so a wrong cell tells which part painted it.
constexpr uint8_t Lines = 0x1A, Title = 0x2B, Text = 0x3C, Back = 0x07, Shadow = 0x08;

// The screen before any window: '.' in light grey everywhere.
void FillScreen() {
  // The dots also test the shadow: it may change a cell's attribute, but the dot under it has to
  // stay.
  const std::string dots(80, '.');
  for (int16_t row = 1; row <= 25; row++) PutString(1, row, 0, dots.c_str(), Back);
}

// The caller owns the menu, and the menu owns the items. An empty name gives a divider.
Menu* MakeMenu(int16_t column, int16_t row, const char* title,
               const std::vector<const char*>& names) {
  Menu* menu = new Menu("", "", "", column, row);
  menu->SetColours(Lines, Title, Text, 0x0F);
  menu->SetTitle(title);
  for (const char* name : names) menu->AddCommand(new CommandItem(name, "", ""));
  return menu;
}

// Frame pieces by sign: corners [ ] { }, edges | -, junctions < >.
uint8_t Piece(char c, int style) {
  // A sign's position here is its index in both tables, so the three must keep the same order.
  const char* keys = "[]{}|-<>";
  const uint8_t single[] = {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xC3, 0xB4};
  const uint8_t twin[] = {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCC, 0xB9};
  for (int i = 0; i < 8; i++)
    if (keys[i] == c) return style == 1 ? single[i] : twin[i];
  // Other characters stand for themselves, so names and titles in expected rows must avoid the
  // eight signs.
  return static_cast<uint8_t>(c);
}

uint8_t AttrOf(char c) {
  switch (c) {
    case 'L': return Lines;
    case 'T': return Title;
    case 'X': return Text;
    case 'S': return Shadow;
    // 'B' has no case of its own: it and any unlisted letter mean the background.
    default: return Back;
  }
}

// Compares the screen from (column, row) down with rows of pieces and rows
// of attribute letters.
void ExpectCells(int column, int row, int style, const std::vector<std::string>& chars,
                 const std::vector<std::string>& attrs) {
  // The attribute rows are indexed by the sizes of the character rows, so they must be at least as
  // many and as long.
  for (size_t r = 0; r < chars.size(); r++)
    for (size_t c = 0; c < chars[r].size(); c++) {
      int x = column + static_cast<int>(c), y = row + static_cast<int>(r);
      EXPECT_EQ(ScreenChar(x, y), Piece(chars[r][c], style)) << "char at " << x << "," << y;
      EXPECT_EQ(ScreenAttr(x, y), AttrOf(attrs[r][c])) << "attr at " << x << "," << y;
    }
}

// A snapshot of 80 x 25 cells, character then attribute, 4000 bytes in all, for comparing whole
// screens.
struct Screen {
  std::vector<uint8_t> cells;
  static Screen Take() {
    Screen s;
    for (int row = 1; row <= 25; row++)
      for (int column = 1; column <= 80; column++) {
        s.cells.push_back(ScreenChar(column, row));
        s.cells.push_back(ScreenAttr(column, row));
      }
    return s;
  }
  bool operator==(const Screen&) const = default;
};

// The rectangle covers frame and shadow. With column 10, row 5, width 14 and height 3 it ends at
// column 27, row 12: the frame ends at 25 and 11, and the shadow adds two columns and one row.
void CloseMenu(Menu* menu) {
  RestoreRegion(menu->Column, menu->Row, menu->Column + menu->Width + 3,
                menu->Row + menu->Height + 4, menu->SavedBackground);
  // The destructor frees an image still held, so a closed menu must hold none. Closing it again,
  // as Discard does after a test has closed its own window, passes null.
  menu->SavedBackground = nullptr;
}

class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptReset("/tmp");
    FillScreen();
  }
  void TearDown() override { Discard(); }
  // Closing comes before deleting because it reads the menu's place and size. Clearing the pointer
  // lets a test call this midway and TearDown call it again.
  void Discard() {
    if (menu) CloseMenu(menu);
    delete menu;
    menu = nullptr;
  }
  Menu* menu = nullptr;
};

// Title "Main", an entry, a divider and the widest entry, at column 10, row 5.
const std::vector<std::string> MainChars = {
    ".[--------------]...",
    ".|     Main     |...",
    ".<-------------->...",
    ".| Alpha        |...",
    ".<-------------->...",
    ".| Backup tapes |...",
    ".{--------------}...",
    "....................",
};
const std::vector<std::string> MainAttrs = {
    "BLLLLLLLLLLLLLLLLBBB",
    "BLTTTTTTTTTTTTTTLSSB",
    "BLLLLLLLLLLLLLLLLSSB",
    "BLXXXXXXXXXXXXXXLSSB",
    "BLLLLLLLLLLLLLLLLSSB",
    "BLXXXXXXXXXXXXXXLSSB",
    "BLLLLLLLLLLLLLLLLSSB",
    "BBBSSSSSSSSSSSSSSSSB",
};

TEST_F(MenuWindowTest, DrawsFrameTitleEntriesDividerAndShadowCellByCell) {
  menu = MakeMenu(10, 5, "Main", {"Alpha", "", "Backup tapes"});
  for (MenuStyle style : {MenuInactive, MenuActive}) {   // the second draw is a redraw over the first
    SCOPED_TRACE(style);
    DrawMenu(menu, style);
    // The widest name has 12 characters, plus one blank on each side. Height counts entries, the
    // divider included; the frame adds four rows to it.
    EXPECT_EQ(menu->Width, 14);
    EXPECT_EQ(menu->Height, 3);
    EXPECT_EQ(menu->Column, 10);
    EXPECT_EQ(menu->Row, 5);
    ExpectCells(9, 5, style, MainChars, MainAttrs);
    // The row above the window must stay untouched.
    ExpectCells(9, 4, style, {"...................."}, {"BBBBBBBBBBBBBBBBBBBB"});
  }
}

TEST_F(MenuWindowTest, TitleWiderThanNamesDecidesWidthAndIsCentredByIntegerDivision) {
  menu = MakeMenu(1, 4, "Programs", {"Go"});   // W 10: title at 2 + 2/2
  DrawMenu(menu, MenuActive);
  EXPECT_EQ(menu->Width, 10);
  ExpectCells(1, 5, 2, {"| Programs |..", "<---------->..", "| Go       |.."},
              {"LTTTTTTTTTTLSS", "LLLLLLLLLLLLSS", "LXXXXXXXXXXLSS"});
  Discard();
  FillScreen();
  // The odd spare column goes to the right of the title: one blank before "Odd", two after.
  menu = MakeMenu(1, 4, "Odd", {"Four"});   // W 6: (6 - 3) / 2 = 1
  DrawMenu(menu, MenuActive);
  ExpectCells(1, 5, 2, {"| Odd  |"}, {"LTTTTTTL"});
}

TEST_F(MenuWindowTest, EmptyMenuIsFourRowsWithWidthOfTitlePlusTwo) {
  menu = MakeMenu(1, 4, "", {});
  DrawMenu(menu, MenuActive);
  EXPECT_EQ(menu->Width, 2);
  EXPECT_EQ(menu->Height, 0);
  // The frame takes rows 4 to 7 and the shadow reaches row 8; the last row checked must be
  // background again.
  ExpectCells(1, 4, 2, {"[--]..", "|  |..", "<-->..", "{--}..", "......", "......"},
              {"LLLLBB", "LTTLSS", "LLLLSS", "LLLLSS", "BBSSSS", "BBBBBB"});
}

struct PlaceCase {
  int16_t column, row;
  std::vector<const char*> names;
  int16_t wantColumn, wantRow;
};

TEST_F(MenuWindowTest, KeepsTheWindowOnTheDesktopAndTheMovedPlaceSticks) {
  // The table keeps only a pointer to this text, so the string has to outlive the loop.
  const std::string longest(31, 'W');
  // The limits come from the shadow: column + width + 3 may reach 80 and row + height + 4 may
  // reach 24. "Eight ch" gives width 10, hence column 67, and three entries give row 17.
  const PlaceCase cases[] = {
      {70, 19, {"Eight ch", "b", "c"}, 67, 17},    // too far right and too low
      {67, 17, {"Eight ch", "b", "c"}, 67, 17},    // exactly at the limits
      {-5, 0, {"x"}, 1, 4},                         // from a file: left of 1, above 4
      {0, 3, {}, 1, 4},
      {60, 10, {longest.c_str()}, 44, 10},          // widest name: 77 - 33
      {5, 9, std::vector<const char*>(16, "e"), 5, 4},  // 16 entries: row 20 - 16
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.column * 100 + c.row);
    Discard();
    menu = MakeMenu(c.column, c.row, "", c.names);
    DrawMenu(menu, MenuActive);
    EXPECT_EQ(menu->Column, c.wantColumn);
    EXPECT_EQ(menu->Row, c.wantRow);
    EXPECT_LE(menu->Column + menu->Width + 3, 80);
    EXPECT_LE(menu->Row + menu->Height + 4, 24);
    // A second draw starts from the corrected place and must not shift it again.
    DrawMenu(menu, MenuActive);
    EXPECT_EQ(menu->Column, c.wantColumn);
    EXPECT_EQ(menu->Row, c.wantRow);
    CloseMenu(menu);
  }
}

TEST_F(MenuWindowTest, RedrawAfterRemovingTheWidestEntryLeavesNoRemains) {
  Screen pristine = Screen::Take();
  Menu* narrow = MakeMenu(20, 8, "T", {"Short", "Tiny"});
  DrawMenu(narrow, MenuActive);
  Screen expected = Screen::Take();
  CloseMenu(narrow);
  delete narrow;
  // The later comparisons count only if closing the narrow menu left the screen as it was.
  ASSERT_TRUE(Screen::Take() == pristine);

  menu = MakeMenu(20, 8, "T", {"Short", "A much wider entry", "Tiny"});
  DrawMenu(menu, MenuActive);
  delete menu->Entries[1];
  // Slot 2 still points to the same item afterwards; lowering Count keeps it from being used or
  // deleted twice. Kinds needs no shift, as all three entries are commands.
  menu->Entries[1] = menu->Entries[2];
  menu->Count = 2;
  // The width falls from 20 to 7 and the height from 3 to 2, so the redraw has to clear the old,
  // larger area, shadow included.
  DrawMenu(menu, MenuActive);
  EXPECT_TRUE(Screen::Take() == expected);
  CloseMenu(menu);
  // This holds only if the redraw kept the background from before the first draw, not a picture of
  // the window itself.
  EXPECT_TRUE(Screen::Take() == pristine);
}

}  // namespace
