// Menu positions from a file that lie off the screen: every window that
// takes keys is drawn whole on the desktop, and the place it moved to sticks.
#include <gtest/gtest.h>
#include <string>
#include "support/desktop_support.h"
#include "support/navigator_support.h"
#include "tui/keyboard.h"

namespace {

// The frame and shadow of the window lie on the desktop (columns 1-80, rows
// 4-24), and its double frame is on the screen at the corners.
void ExpectWholeOnDesktop(const Menu* menu) {
  int left = menu->Column, top = menu->Row;
  int right = left + menu->Width + 1, bottom = top + menu->Height + 3;
  EXPECT_GE(left, 1);
  EXPECT_GE(top, 4);
  EXPECT_LE(right + 2, 80);
  EXPECT_LE(bottom + 1, 24);
  EXPECT_EQ(ScreenChar(left, top), 0xC9);
  EXPECT_EQ(ScreenChar(right, top), 0xBB);
  EXPECT_EQ(ScreenChar(left, bottom), 0xC8);
  EXPECT_EQ(ScreenChar(right, bottom), 0xBC);
}

struct Place { int16_t Column, Row; };

TEST(MenuPosition, WindowsFromFarPlacesInTheFileAreShownAndTakeKeys) {
  const Place places[] = {{32767, 32767}, {-32768, -32768}, {32767, -32768}, {-32768, 32767},
                          {80, 25},       {0, 0}};
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.Column << "," << p.Row);
    Station station;
    Menu* root = Placed(ItemMenu("", {"Root item"}), p.Column, p.Row);
    Menu* sub = Placed(ItemMenu("Sub", {}), p.Row, p.Column);
    sub->SetTitle("SUBTITLE");
    sub->AddCommand(NewItem("Hidden", {"echo hidden"}));
    root->AddSubmenu(sub);
    station.Load(root);
    ScriptDo([] { ExpectWholeOnDesktop(RootMenu); });
    ScriptKey(KeyDown);
    ScriptKey(KeyEnter);
    ScriptDo([] {
      const Menu* opened = SubmenuAt(RootMenu, 1);
      ExpectWholeOnDesktop(opened);
      EXPECT_EQ(BarOn(opened, TestBar), 0);
    });
    ScriptKey(KeyEnter);   // launches Hidden
    EXPECT_EQ(station.Run(), 0);
    EXPECT_NE(station.Folder.Read("LOCAL.BAT").find("echo hidden"), std::string::npos);
  }
}

}  // namespace
