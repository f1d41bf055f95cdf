// Moving a menu window: mouse drags on the top frame line and Tab with the
// arrow keys, their clamps, the pointer put back, the screen at both places,
// and the new place in the saved file.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/desktop_support.h"
#include "support/navigator_support.h"
#include "support/saved_menu.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"

namespace {

// Root at 10,6 with two entries: inner width 7, frame 10..18 x 6..11, shadow
// to column 20 and row 12.
Menu* Tree() { return Placed(ItemMenu("", {"Alpha", "Beta"}), 10, 6); }

void MoveTo(int column, int row) { ScriptMouseMove((column - 1) * 8, (row - 1) * 8); }
void Press(int column, int row) {
  MoveTo(column, row);
  ScriptMouseButton(0, true);
}
void Release() { ScriptMouseButton(0, false); }

void ExpectPlace(int column, int row) {
  EXPECT_EQ(RootMenu->Column, column);
  EXPECT_EQ(RootMenu->Row, row);
  EXPECT_EQ(ScreenChar(column, row), 0xC9);   // the active frame's corner
}

// The window's shadow at its place, and the desktop at the cells it left.
void ExpectShadowAt(int column, int row) {
  int right = column + RootMenu->Width + 1, bottom = row + RootMenu->Height + 3;
  EXPECT_EQ(ScreenAttr(right + 1, row + 1), 8);
  EXPECT_EQ(ScreenAttr(right + 2, bottom + 1), 8);
  EXPECT_EQ(ScreenAttr(column + 2, bottom + 1), 8);
}

bool DesktopAt(int column, int row) {
  return ScreenChar(column, row) == 0xB1 && ScreenAttr(column, row) == 0x1F;
}

class MenuMoveTest : public ::testing::Test {
 protected:
  Station station;
};

TEST_F(MenuMoveTest, DragFollowsThePointerAndPutsItBackOnTheGrabbedCell) {
  station.Load(Tree(), true);
  Press(12, 6);
  MoveTo(20, 9);
  ScriptDo([] {
    ExpectPlace(18, 9);
    EXPECT_EQ(MessageLine(),
              "Drag the menu to the new location and release the mouse button to return");
    EXPECT_TRUE(DesktopAt(10, 6));
    EXPECT_EQ(ScreenAttr(27, 10), ScreenAttr(30, 12));   // no shadow while it moves
  });
  Release();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  ExpectPlace(18, 9);
  ExpectShadowAt(18, 9);
  EXPECT_TRUE(DesktopAt(10, 6));
  EXPECT_TRUE(DesktopAt(19, 7));    // the old shadow is gone
  EXPECT_TRUE(DesktopAt(11, 12));
  EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
  EXPECT_EQ(MessageLine(), "About Alpha");
  EXPECT_EQ(MouseColumn(), (18 + 2 - 1) * 8);
  EXPECT_EQ(MouseRow(), (9 - 1) * 8);
  EXPECT_EQ(ScriptMouseHideCount(), 0);
  EXPECT_EQ(MoveMode, MoveNone);
}

TEST_F(MenuMoveTest, DragStopsAtTheEdgesAndTurnsBackAtOnce) {
  station.Load(Tree(), true);
  Press(14, 6);
  MoveTo(2, 6);      // 12 left: stops at column 1
  ScriptDo([] { ExpectPlace(1, 6); });
  MoveTo(3, 6);      // one back right: the window follows at once
  ScriptDo([] { ExpectPlace(2, 6); });
  MoveTo(3, 1);      // onto the title bar: stops at row 4
  ScriptDo([] { ExpectPlace(2, 4); });
  MoveTo(80, 25);    // far right and down: the shadow ends at column 80, row 24
  ScriptDo([] { ExpectPlace(70, 18); });
  Release();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  ExpectShadowAt(70, 18);
  EXPECT_EQ(MouseColumn(), (70 + 4 - 1) * 8);
  EXPECT_EQ(MouseRow(), (18 - 1) * 8);
  EXPECT_EQ(ScreenAttr(80, 24), 8);
}

TEST_F(MenuMoveTest, OnlyAPressOnTheTopFrameLineStartsADrag) {
  struct Case { int Column, Row; bool Drags; } cases[] = {
      {10, 6, true}, {18, 6, true}, {14, 6, true},   // corners and middle
      {9, 6, false}, {19, 6, false},                 // one cell beside the frame
      {14, 7, false}, {14, 8, false}, {10, 9, false},   // title, separator, side frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Column << "," << c.Row);
    station.Load(Tree(), true);
    Press(c.Column, c.Row);
    MoveTo(c.Column + 5, c.Row + 2);
    Release();
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(RootMenu->Column, c.Drags ? 15 : 10);
    EXPECT_EQ(RootMenu->Row, c.Drags ? 8 : 6);
    EXPECT_EQ(MoveMode, MoveNone);
  }
}

TEST_F(MenuMoveTest, APressOnAnEntryIsAClickAndRunModeNeverDrags) {
  station.Load(Tree(), true);
  Press(13, 10);     // Beta
  MoveTo(30, 15);
  Release();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  ExpectPlace(10, 6);
  EXPECT_EQ(RootMenu->Current, 1);

  station.Load(Tree(), true);
  Press(12, 6);
  MoveTo(30, 15);
  Release();
  EXPECT_EQ(station.Run(), ScriptEnded);
  ExpectPlace(10, 6);
}

// Keys typed during a drag wait while the window follows the mouse and are
// acted on, in order, after the release.
TEST_F(MenuMoveTest, KeysTypedDuringADragAreActedOnAfterTheRelease) {
  struct Case { std::vector<int> Keys; int Current; } cases[] = {
      {{KeyDown}, 1}, {{'b', KeyEsc}, 1}, {{KeyDown, KeyDown, KeyDown}, 1}, {{KeyTab, KeyEsc}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys.size());
    station.Load(Tree(), true);
    Press(12, 6);
    for (int key : c.Keys) ScriptKey(key);
    MoveTo(14, 7);
    ScriptDo([] {
      ExpectPlace(12, 7);
      EXPECT_EQ(MoveMode, MoveButton);
      EXPECT_EQ(RootMenu->Current, 0);
    });
    Release();
    EXPECT_EQ(station.Edit(), ScriptEnded);
    ExpectPlace(12, 7);
    ExpectShadowAt(12, 7);
    EXPECT_EQ(RootMenu->Current, c.Current);
    EXPECT_EQ(BarOn(RootMenu, TestBar), c.Current);
  }
}

TEST_F(MenuMoveTest, TabMovesWithTheArrowKeysUntilEscape) {
  station.Load(Tree());
  ScriptKey(KeyTab);
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), "Use the arrow keys to move the menu, press ESCAPE when finished");
  });
  for (int key : {int(KeyRight), int(KeyDown), int(KeyDown), int('x'), int(KeyF9), int(KeyEnter)})
    ScriptKey(key);
  ScriptDo([] { ExpectPlace(11, 8); });
  ScriptKey(KeyLeft);
  ScriptKey(KeyUp);
  ScriptKey(KeyEsc);
  ScriptKey(KeyDown);   // the navigator again
  EXPECT_EQ(station.Edit(), ScriptEnded);
  ExpectPlace(10, 7);
  ExpectShadowAt(10, 7);
  EXPECT_TRUE(DesktopAt(12, 6));
  EXPECT_EQ(RootMenu->Current, 1);
  EXPECT_EQ(MessageLine(), "About Beta");
}

TEST_F(MenuMoveTest, TabClampsAtTheTopAndTheRightEdge) {
  station.Load(Placed(ItemMenu("", {"Alpha", "Beta"}), 10, 4));
  ScriptKey(KeyTab);
  ScriptKey(KeyUp);    // at row 4 already
  ScriptDo([] { ExpectPlace(10, 4); });
  for (int i = 0; i < 60; ++i) ScriptKey(KeyRight);   // to column 70: shadow on 80
  ScriptDo([] { ExpectPlace(70, 4); });
  ScriptKey(KeyRight);
  ScriptKey(KeyRight);   // nothing visible
  ScriptDo([] { ExpectPlace(70, 4); });
  ScriptKey(KeyLeft);    // moves at once
  ScriptDo([] { ExpectPlace(69, 4); });
  for (int i = 0; i < 30; ++i) ScriptKey(KeyDown);
  ScriptDo([] { ExpectPlace(69, 18); });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
}

TEST_F(MenuMoveTest, APressDuringAKeyboardMoveTurnsItIntoADrag) {
  station.Load(Tree(), true);
  ScriptKey(KeyTab);
  ScriptKey(KeyRight);   // keyboard pointer at 11,6
  Press(21, 8);          // the window jumps by the difference: +10, +2
  ScriptDo([] { ExpectPlace(21, 8); });
  Release();
  ScriptKey(KeyDown);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  ExpectPlace(21, 8);
  EXPECT_EQ(RootMenu->Current, 1);
  EXPECT_EQ(MouseColumn(), (21 - 1) * 8);   // no grab offset after Tab
  EXPECT_EQ(MouseRow(), (8 - 1) * 8);
}

TEST_F(MenuMoveTest, TheNewPlaceIsSavedAndReopensAfterAReload) {
  Menu* root = ItemMenu("", {"Files"});
  root->AddSubmenu(Placed(ItemMenu("Tools", {"One", "Two"}), 30, 10));
  station.Load(root, true);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Tools opens at 30,10
  Press(32, 10);
  MoveTo(37, 13);
  Release();
  ScriptKey(KeyEsc);
  ScriptKey(KeyTab);     // and the root by keyboard
  ScriptKey(KeyRight);
  ScriptKey(KeyEsc);
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  SavedMenu saved = ReadSavedMenu(station.Folder, "LOCAL.MNU");
  ASSERT_TRUE(saved.Root);
  EXPECT_EQ(saved.Root->Column, 2);
  EXPECT_EQ(saved.Root->Row, 4);
  Menu* tools = SubmenuAt(saved.Root.get(), 1);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->Column, 35);
  EXPECT_EQ(tools->Row, 13);

  station.Boot(true);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(ScreenChar(2, 4), 0xDA);     // the root, inactive, at its saved place
  EXPECT_EQ(ScreenChar(35, 13), 0xC9);   // Tools, active
}

}  // namespace
