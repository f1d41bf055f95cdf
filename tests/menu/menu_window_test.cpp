// Menu window drawing, checked against pictures of the scripted PC's screen.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "menu/menu_window.h"
#include "support/scripted.h"
#include "support/screen_picture.h"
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

// A picture of menu window cells: frame pieces of the style by sign, and
// attribute letters L(ines), T(itle), X (text), S(hadow), B(ackground).
ScreenPicture MenuPicture(int style, const std::vector<std::string>& chars, const std::vector<std::string>& attrs) {
  return {chars, attrs, FrameSigns(style), {{'L', Lines}, {'T', Title}, {'X', Text}, {'S', Shadow}, {'B', Back}}};
}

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

TEST_F(MenuWindowTest, DrawsFrameTitleEntriesDividerAndShadow) {
  menu = MakeMenu(10, 5, "Main", {"Alpha", "", "Backup tapes"});
  for (MenuStyle style : {MenuInactive, MenuActive}) {   // the second draw is a redraw over the first
    SCOPED_TRACE(style);
    DrawMenu(menu, style);
    EXPECT_EQ(menu->Width, 14);
    EXPECT_EQ(menu->Height, 3);
    EXPECT_EQ(menu->Column, 10);
    EXPECT_EQ(menu->Row, 5);
    EXPECT_TRUE(ScreenShowsPicture(9, 5, MenuPicture(style, MainChars, MainAttrs)));
    EXPECT_TRUE(ScreenShowsPicture(9, 4, MenuPicture(style, {"...................."}, {"BBBBBBBBBBBBBBBBBBBB"})));
  }
}

TEST_F(MenuWindowTest, TitleWiderThanNamesDecidesWidthAndIsCentredByIntegerDivision) {
  menu = MakeMenu(1, 4, "Programs", {"Go"});   // W 10: title at 2 + 2/2
  DrawMenu(menu, MenuActive);
  EXPECT_EQ(menu->Width, 10);
  EXPECT_TRUE(ScreenShowsPicture(1, 5, MenuPicture(2, {"| Programs |..", "<---------->..", "| Go       |.."},
              {"LTTTTTTTTTTLSS", "LLLLLLLLLLLLSS", "LXXXXXXXXXXLSS"})));
  Discard();
  FillScreen();
  menu = MakeMenu(1, 4, "Odd", {"Four"});   // W 6: (6 - 3) / 2 = 1
  DrawMenu(menu, MenuActive);
  EXPECT_TRUE(ScreenShowsPicture(1, 5, MenuPicture(2, {"| Odd  |"}, {"LTTTTTTL"})));
}

TEST_F(MenuWindowTest, EmptyMenuIsFourRowsWithWidthOfTitlePlusTwo) {
  menu = MakeMenu(1, 4, "", {});
  DrawMenu(menu, MenuActive);
  EXPECT_EQ(menu->Width, 2);
  EXPECT_EQ(menu->Height, 0);
  EXPECT_TRUE(ScreenShowsPicture(1, 4, MenuPicture(2, {"[--]..", "|  |..", "<-->..", "{--}..", "......", "......"},
              {"LLLLBB", "LTTLSS", "LLLLSS", "LLLLSS", "BBSSSS", "BBBBBB"})));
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
  ScreenImage pristine = CaptureScreen();
  Menu* narrow = MakeMenu(20, 8, "T", {"Short", "Tiny"});
  DrawMenu(narrow, MenuActive);
  ScreenImage expected = CaptureScreen();
  CloseMenu(narrow);
  delete narrow;
  ASSERT_TRUE(CaptureScreen() == pristine);

  menu = MakeMenu(20, 8, "T", {"Short", "A much wider entry", "Tiny"});
  DrawMenu(menu, MenuActive);
  delete menu->Entries[1];
  menu->Entries[1] = menu->Entries[2];
  menu->Count = 2;
  DrawMenu(menu, MenuActive);
  EXPECT_TRUE(CaptureScreen() == expected);
  CloseMenu(menu);
  EXPECT_TRUE(CaptureScreen() == pristine);
}

}  // namespace
