// Opening submenus and launching items: passwords in run mode, the launch
// batch file, the path replay at the next start and after a redraw.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "support/desktop_support.h"
#include "support/faulty_files.h"
#include "support/navigator_support.h"
#include "tui/keyboard.h"

namespace {

// Root: Zero (item), Bee (submenu 1) holding Ay (submenu 0) holding One, Two
// and Three (an item with a command). The windows do not overlap.
Menu* PathTree(const char* beePassword = "", const char* ayPassword = "") {
  Menu* ay = Placed(ItemMenu("Ay", {"One", "Two"}, ayPassword), 50, 10);
  ay->AddCommand(NewItem("Three", {"ECHO three"}, "The third"));
  Menu* bee = Placed(WithEntries(NewMenu("Bee", "", "", beePassword), {ay}), 25, 7);
  return WithEntries(ItemMenu("", {"Zero"}), {bee});
}

Menu* Bee() { return SubmenuAt(RootMenu, 1); }
Menu* Ay() { return SubmenuAt(Bee(), 0); }

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool PasswordPanelShown() { return ScreenText(12, 17, 27) == "Password = "; }

class NavigatorPathTest : public ::testing::Test {
 protected:
  Station station;
};

TEST_F(NavigatorPathTest, LaunchWritesThePathAndTheNextStartReplaysIt) {
  station.Load(PathTree());
  for (int key : {KeyDown, KeyEnter, KeyEnter, KeyDown, KeyDown, KeyEnter}) ScriptKey(key);
  ASSERT_EQ(station.Run(), 0);
  EXPECT_TRUE(StartsWith(station.Folder.Read("LOCAL.BAT"),
                         CrLf({"REM BA", "REM 2", "REM 2", "ECHO three", "C:"})));

  station.Boot();
  ScriptDo([&] {
    EXPECT_FALSE(station.Folder.Exists("LOCAL.BAT"));
    EXPECT_STREQ(MenuPath, "BA");
    EXPECT_EQ(PathDepth, 2);
    EXPECT_EQ(RootMenu->Current, 1);
    EXPECT_EQ(Bee()->Current, 0);
    EXPECT_EQ(BarOn(Ay(), TestBar), 2);
    EXPECT_EQ(MessageLine(), "The third");
    EXPECT_TRUE(ActiveFrame(Ay()));
    EXPECT_EQ(ScreenChar(Bee()->Column, Bee()->Row), 0xDA);   // inactive: single frame
    EXPECT_EQ(ScreenChar(RootMenu->Column, RootMenu->Row), 0xDA);
  });
  // Escape back to the root empties the path; a launch there writes it empty.
  for (int key : {KeyEsc, KeyEsc, KeyUp, KeyEnter}) ScriptKey(key);
  ASSERT_EQ(station.Run(), 0);
  EXPECT_TRUE(StartsWith(station.Folder.Read("LOCAL.BAT"), CrLf({"REM ", "REM 0", "REM 0", "C:"})));
}

TEST_F(NavigatorPathTest, ReplayAsksThePasswordsOnThePathAgain) {
  station.Load(PathTree("bee"));
  station.Folder.Write("LOCAL.BAT", CrLf({"REM BA", "REM 2", "REM 2"}));
  ScriptDo([] { EXPECT_TRUE(PasswordPanelShown()); });
  ScriptText("BEE");
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(Ay()));
  EXPECT_EQ(BarOn(Ay(), TestBar), 2);
  EXPECT_STREQ(MenuPath, "BA");
}

// Replayed passes neither show nor hide the pointer: it stays hidden while
// the replay's prompts draw, and each wait shows it once.
TEST_F(NavigatorPathTest, PointerStaysHiddenThroughTheReplay) {
  station.Load(PathTree("bee", "ay"), true);
  station.Folder.Write("LOCAL.BAT", CrLf({"REM BA", "REM 2", "REM 1"}));
  for (const char* password : {"bee", "ay"}) {
    ScriptDo([] {
      EXPECT_TRUE(PasswordPanelShown());
      EXPECT_EQ(ScriptMouseHideCount(), 1);
    });
    ScriptText(password);
    ScriptKey(KeyEnter);
  }
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(Ay()));
  EXPECT_EQ(BarOn(Ay(), TestBar), 1);
  EXPECT_EQ(ScriptMouseHideCount(), 0);
}

// A refused password ends the replay where it stands: the path names only
// the menus open, and walking on records the path afresh.
TEST_F(NavigatorPathTest, RefusedPasswordEndsTheReplayAtTheMenuThatStaysActive) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    station.Load(PathTree("bee"));
    station.Folder.Write("LOCAL.BAT", CrLf({"REM BA", "REM 2", "REM 2"}));
    if (escape) {
      ScriptKey(KeyEsc);
    } else {
      ScriptText("nope");
      ScriptKey(KeyEnter);
    }
    ScriptDo([] {
      EXPECT_TRUE(ActiveFrame(RootMenu));
      EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
      EXPECT_EQ(Bee()->SavedBackground, nullptr);
      EXPECT_EQ(PathDepth, 0);
      EXPECT_EQ(PathPos, 0);
      EXPECT_EQ(MenuPath[0], 0);
      EXPECT_EQ(ReplayState, ReplayNone);
    });
    ScriptKey(KeyEnter);
    ScriptText("bee");
    ScriptKey(KeyEnter);
    ScriptDo([] {
      EXPECT_TRUE(ActiveFrame(Bee()));
      EXPECT_EQ(BarOn(Bee(), TestBar), 0);
      EXPECT_STREQ(MenuPath, "B");
      EXPECT_EQ(PathDepth, 1);
    });
    ScriptKey(KeyEsc);
    EXPECT_EQ(station.Run(), ScriptEnded);
    EXPECT_EQ(MenuPath[0], 0);
    EXPECT_EQ(PathDepth, 0);
  }
}

TEST_F(NavigatorPathTest, RefusalOnTheSecondLevelKeepsTheFirst) {
  station.Load(PathTree("", "ay"));
  station.Folder.Write("LOCAL.BAT", CrLf({"REM BA", "REM 2", "REM 1"}));
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(Bee()));
  EXPECT_EQ(BarOn(Bee(), TestBar), 0);
  EXPECT_STREQ(MenuPath, "B");
  EXPECT_EQ(PathDepth, 1);
  EXPECT_EQ(PathPos, 1);
  EXPECT_EQ(MenuPath[1], 0);
}

// A path that no longer fits the tree reopens what still fits, cuts the
// rest, and highlights SavedIndex (or the first entry) where it stops.
TEST_F(NavigatorPathTest, PathThatNoLongerFitsStopsWhereTheTreeEnds) {
  struct Case {
    const char* path;
    const char* depth;
    const char* saved;
    int open;            // levels reopened: 0 root, 1 Bee, 2 Ay
    const char* kept;    // MenuPath afterwards
    int bar;
  } cases[] = {
      {"Z", "1", "1", 0, "", 1},       // letter beyond the root's entries
      {"A", "1", "1", 0, "", 1},       // entry 0 of the root is an item
      {"b", "1", "1", 0, "", 1},       // not a letter A..P
      {"BB", "2", "0", 1, "B", 0},     // Bee holds one entry only
      {"BAC", "3", "1", 2, "BA", 1},   // Three is an item
      {"BA", "2", "7", 2, "BA", 0},    // SavedIndex beyond Ay's entries
      {"BA", "-3", "2", 0, "", 0},     // a depth below 0 replays nothing
      {"B", "9", "0", 1, "B", 0},      // a depth beyond the letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" ") + c.depth);
    station.Load(PathTree());
    station.Folder.Write("LOCAL.BAT", CrLf({std::string("REM ") + c.path,
                                            std::string("REM ") + c.depth,
                                            std::string("REM ") + c.saved}));
    EXPECT_EQ(station.Run(), ScriptEnded);
    Menu* active = c.open == 0 ? RootMenu : c.open == 1 ? Bee() : Ay();
    EXPECT_TRUE(ActiveFrame(active));
    EXPECT_EQ(BarOn(active, TestBar), c.bar);
    EXPECT_STREQ(MenuPath, c.kept);
    EXPECT_EQ(PathDepth, c.open);
    EXPECT_EQ(PathPos, c.open);
    EXPECT_EQ(ReplayState, ReplayNone);
    if (c.open < 2) {
      EXPECT_EQ(Ay()->SavedBackground, nullptr);
    }
  }
}

// A divider that is a submenu cannot be reopened: the replay ends at the
// menu that stays active, with the bar left on the divider.
TEST_F(NavigatorPathTest, ReplayStopsAtASubmenuWithoutAName) {
  Menu* hidden = Placed(ItemMenu("", {"In"}), 40, 12);
  station.Load(WithEntries(ItemMenu("", {"Zero"}), {hidden}));
  station.Folder.Write("LOCAL.BAT", CrLf({"REM BA", "REM 2", "REM 0"}));
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
  EXPECT_EQ(SubmenuAt(RootMenu, 1)->SavedBackground, nullptr);
  EXPECT_EQ(MenuPath[0], 0);
  EXPECT_EQ(PathDepth, 0);
  EXPECT_EQ(ReplayState, ReplayNone);
}

TEST_F(NavigatorPathTest, RunModeAsksEveryTimeAndOpensOnlyOnTheRightPassword) {
  Menu* locked = Placed(ItemMenu("Locked", {"In"}, "key"), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {locked, NewItem("Safe", {"ECHO"}, "Safe item", "pw")}));
  ScriptKey(KeyEnter);
  ScriptText("key");
  ScriptKey(KeyEnter);
  ScriptDo([] { EXPECT_TRUE(ActiveFrame(SubmenuAt(RootMenu, 0))); });
  ScriptKey(KeyEsc);
  ScriptKey(KeyEnter);
  ScriptDo([] { EXPECT_TRUE(PasswordPanelShown()); });   // asked again
  ScriptKey(KeyEsc);
  ScriptDo([] {
    EXPECT_TRUE(ActiveFrame(RootMenu));
    EXPECT_EQ(MessageLine(), "");
  });
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  ScriptText("px");
  ScriptKey(KeyEnter);
  ScriptDo([] {
    EXPECT_TRUE(ActiveFrame(RootMenu));
    EXPECT_EQ(MessageLine(), "Safe item");
  });
  ScriptKey(KeyEnter);
  ScriptDo([] { EXPECT_TRUE(PasswordPanelShown()); });
  ScriptText("PW");
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), 0);
  EXPECT_TRUE(StartsWith(station.Folder.Read("LOCAL.BAT"), CrLf({"REM ", "REM 0", "REM 1", "ECHO"})));
}

TEST_F(NavigatorPathTest, DeadItemWithAPasswordAsksAndThenDoesNothing) {
  station.Load(WithEntries(ItemMenu("", {}), {NewItem("Dead", {"!dead"}, "", "pw")}));
  ScriptKey(KeyEnter);
  ScriptDo([] { EXPECT_TRUE(PasswordPanelShown()); });
  ScriptText("pw");
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAT"));
}

TEST_F(NavigatorPathTest, LaunchFailureStaysInTheMenuWithANotice) {
  station.Load(WithEntries(ItemMenu("", {}), {NewItem("Go", {"ECHO"}, "Go info")}));
  BlockWrites(station.Folder, "LOCAL.BAT");
  ScriptKey(KeyEnter);
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), "Unable to write the launch batch file LOCAL.BAT: a folder has that name");
    EXPECT_TRUE(ActiveFrame(RootMenu));
    EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
  });
  ScriptKey(KeyDown);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_EQ(MessageLine(), "Go info");
  EXPECT_TRUE(std::filesystem::is_empty(station.Folder.Path() + "/LOCAL.BAT"));
}

// A launch that fails says why; one that meets the folder away (ENOTCONN on
// the new file) waits for it and goes on when it is back.
int tries = 0;   // of the launch batch file's new file
TEST_F(NavigatorPathTest, LaunchFailureSaysWhyAndAFolderAwayIsWaitedFor) {
  station.Load(WithEntries(ItemMenu("", {}), {NewItem("Go", {"ECHO"}, "Go info")}));
  ScriptDo([] { FaultArm(FileCall::Close, 1, ENOSPC, ""); });   // the new file's
  ScriptKey(KeyEnter);
  ScriptDo([] {
    FaultsOff();
    EXPECT_EQ(MessageLine(), "Unable to write the launch batch file LOCAL.BAT: the disk is full");
    FaultRefuse(FileCall::Open, ENOTCONN, "LOCAL.BAT");
    FaultBeforeEach(FileCall::Open, [](int n) {
      tries = n;
      if (n == 20) FaultRefuse(FileCall::Count, 0);
    }, "LOCAL.BAT");
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), 0);
  FaultsOff();
  EXPECT_EQ(tries, 20);
  EXPECT_TRUE(StartsWith(station.Folder.Read("LOCAL.BAT"), CrLf({"REM ", "REM 0", "REM 0", "ECHO"})));
}

TEST_F(NavigatorPathTest, CtrlBreakThreeLevelsDeepReopensTheSameThree) {
  Menu* c = Placed(ItemMenu("C", {"c1", "c2"}), 40, 12);
  Menu* b = Placed(WithEntries(NewMenu("B"), {c}), 30, 9);
  Menu* a = Placed(WithEntries(NewMenu("A"), {b}), 20, 6);
  station.Load(WithEntries(ItemMenu("", {}), {a}));
  for (int key : {KeyEnter, KeyEnter, KeyEnter, KeyDown}) ScriptKey(key);
  ScriptCtrlBreak();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  Menu* openA = SubmenuAt(RootMenu, 0);
  Menu* openB = SubmenuAt(openA, 0);
  Menu* openC = SubmenuAt(openB, 0);
  EXPECT_STREQ(MenuPath, "AAA");
  EXPECT_EQ(PathDepth, 3);
  EXPECT_TRUE(ActiveFrame(openC));
  EXPECT_EQ(BarOn(openC, TestBar), 0);   // SavedIndex, 0 in edit mode
  for (const Menu* m : {RootMenu, openA, openB}) EXPECT_EQ(ScreenChar(m->Column, m->Row), 0xDA);
}

TEST_F(NavigatorPathTest, ReopeningASubmenuHighlightsWhereItWasLeft) {
  Menu* sub = Placed(ItemMenu("Sub", {"a", "b", "c"}), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {sub}));
  for (int key : {KeyEnter, KeyDown, KeyDown, KeyEsc}) ScriptKey(key);
  ScriptDo([] {
    EXPECT_TRUE(ActiveFrame(RootMenu));
    EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
    EXPECT_EQ(MenuPath[0], 0);
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(BarOn(SubmenuAt(RootMenu, 0), TestBar), 2);
  EXPECT_STREQ(MenuPath, "A");
}

}  // namespace
