// Mouse clicks in the navigator: a left click on an entry acts as Enter, a
// right click inside the active window as Escape; all else is dropped.
#include <gtest/gtest.h>
#include <string>
#include "support/desktop_support.h"
#include "support/navigator_support.h"
#include "tui/keyboard.h"

namespace {

constexpr int Left = 0, Right = 1;

// Root at 1,4 (entries on rows 7 and 8, cells 2..8): Files, Quit.
// Files at 30,10: title row 11, separator 12, Open 13, divider 14, Close 15,
// entry cells 31..37.
Menu* ClickTree(const char* quitPassword = "") {
  Menu* files = Placed(ItemMenu("Files", {"Open", ""}), 30, 10);
  files->AddCommand(NewItem("Close", {"ECHO close"}));
  Menu* root = ItemMenu("", {});
  root->SetTitle("Main");
  return WithEntries(root, {files, NewItem("Quit", {"ECHO quit"}, "", quitPassword)});
}

Menu* Files() { return SubmenuAt(RootMenu, 0); }

class NavigatorMouseTest : public ::testing::Test {
 protected:
  Station station;
};

TEST_F(NavigatorMouseTest, LeftClickOpensAndRightClickInsideCloses) {
  station.Load(ClickTree(), true);
  ScriptClick(3, 7, Left);
  ScriptDo([] { EXPECT_TRUE(ActiveFrame(Files())); });
  ScriptClick(34, 11, Right);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
  EXPECT_EQ(Files()->SavedBackground, nullptr);
  EXPECT_EQ(ScriptMouseHideCount(), 0);   // shown while waiting
}

TEST_F(NavigatorMouseTest, RightClickOutsideTheActiveWindowIsDropped) {
  station.Load(ClickTree(), true);
  ScriptKey(KeyEnter);
  ScriptClick(3, 8, Right);     // on the visible parent
  ScriptClick(60, 20, Right);   // on the desktop
  ScriptClick(30, 13, Right);   // on the frame
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(Files()));
  EXPECT_STREQ(MenuPath, "A");
}

TEST_F(NavigatorMouseTest, LeftClickOffTheNamedEntriesDoesNothing) {
  station.Load(ClickTree(), true);
  ScriptKey(KeyEnter);
  for (int row : {11, 12, 14}) ScriptClick(34, row, Left);   // title, separator, divider
  ScriptClick(30, 13, Left);    // frame
  ScriptClick(3, 8, Left);      // an entry of the inactive parent
  ScriptDo([] {
    EXPECT_TRUE(ActiveFrame(Files()));
    EXPECT_EQ(BarOn(Files(), TestBar), 0);
    EXPECT_EQ(RootMenu->Current, 0);
  });
  ScriptClick(37, 15, Left);    // Close: edit mode highlights it and runs nothing
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(BarOn(Files(), TestBar), 2);
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAT"));
}

TEST_F(NavigatorMouseTest, RunModeClicksAskPasswordsAndLaunch) {
  station.Load(ClickTree("q"), true);
  ScriptClick(3, 8, Left);
  ScriptDo([] {
    EXPECT_EQ(ScreenText(12, 17, 27), "Password = ");
    EXPECT_EQ(ScriptMouseHideCount(), 1);   // hidden while the prompt draws
  });
  ScriptKey(KeyEsc);
  ScriptClick(3, 7, Left);
  ScriptClick(31, 15, Left);
  EXPECT_EQ(station.Run(), 0);
  const std::string head = CrLf({"REM A", "REM 1", "REM 2", "ECHO close"});
  EXPECT_EQ(station.Folder.Read("LOCAL.BAT").substr(0, head.size()), head);
}

}  // namespace
