// The desktop frame, the title bar clock, the idle test that starts the
// blanker, and the centred message line.
#include "navigator/desktop.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "support/desktop_support.h"
#include "support/program_fixture.h"
#include "support/screen_picture.h"
#include "platform/pc.h"
#include "tui/screen_output.h"

namespace {

constexpr int32_t StartTime = 1709629507;   // the scripted PC's default start
const char Title[] = "Quinmox Version 2.00 by ZELB";
const char Blanker[] =
    "     ZELB Quinmox Screen Blanker Active - - Press Any Key to Return to Menu     ";

// Desktop colours that differ from each other, so each cell shows its source.
DisplaySettingsRecord TestColours() {
  DisplaySettingsRecord s = DefaultDisplaySettings;
  s.DesktopLines = 0x1E;
  s.DesktopText = 0x2F;
  s.DesktopFill = 0x35;
  s.FillChar = 0xB2;
  return s;
}

// The whole screen DrawDesktop should give: the title bar (in edit mode with
// the menu file box), the fill and the message line.
ScreenPicture ExpectedDesktop(const DisplaySettingsRecord& s, bool edit, const char* name,
                              const std::string& clock) {
  std::string top = "[" + std::string(78, '-') + "]", bottom = "{" + std::string(78, '-') + "}";
  std::string middle = "|  " + std::string(Title) + std::string(22, ' ') + clock + "  |";
  std::string middleAttrs = "L" + std::string(78, 'T') + "L";
  if (edit) {
    for (int at : {33, 50}) top[at] = 'v', middle[at] = '|', bottom[at] = '^', middleAttrs[at] = 'L';
    middle.replace(34, 16, "  " + std::string(name) + std::string(12 - strlen(name), ' ') + "  ");
  }
  ScreenPicture picture{{top, middle, bottom},
                        {std::string(80, 'L'), middleAttrs, std::string(80, 'L')},
                        FrameSigns(),
                        {{'L', s.DesktopLines}, {'T', s.DesktopText}, {'F', s.DesktopFill}}};
  picture.Signs['v'] = 0xC2;
  picture.Signs['^'] = 0xC1;
  picture.Signs['#'] = static_cast<uint8_t>(s.FillChar);
  for (int row = 4; row <= 24; ++row) {
    picture.Text.push_back(std::string(80, '#'));
    picture.Attrs.push_back(std::string(80, 'F'));
  }
  picture.Text.push_back(std::string(80, ' '));
  picture.Attrs.push_back(std::string(80, 'T'));
  return picture;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptActions();
    BootFolder(folder);
  }
  ProgramFolder folder;
};

TEST_F(DesktopTest, DrawsTheWholeFrame) {
  struct Case {
    bool edit;
    const char* name;
  } cases[] = {
      {true, "Office.mnu"},     // shorter name: padded with blanks, case kept
      {true, "ABCDEFGH.MNU"},   // 12 characters fill the box exactly
      {false, "LOCAL.MNU"},     // run mode: no menu file box at all
  };
  const DisplaySettingsRecord colours = TestColours();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootFolder(folder);
    ASSERT_EQ(0, RunOnMachine([&] {
      DisplaySettings = colours;
      NoEdit = c.edit ? 0 : 1;
      strcpy(MenuFileName, c.name);
      ClearScreen(0x07);
      DrawDesktop();
    }));
    EXPECT_TRUE(ScreenShowsPicture(1, 1, ExpectedDesktop(colours, c.edit, c.name, "Tue Mar 05 09:05:07 2024")));
  }
  EXPECT_EQ(std::string(78, '\xC4'), ScreenText(1, 2, 79));   // run mode, the last case
}

TEST_F(DesktopTest, ClockRedrawsOnlyWhenTheSecondChanges) {
  ScriptWait(1.0);
  std::string afterDraw, sameSecond, nextSecond;
  ASSERT_EQ(0, RunOnMachine([&] {
    DrawDesktop();
    // DrawDesktop leaves the clock due: the next tick redraws within the second.
    PutString(54, 2, 0, "X", DisplaySettings.DesktopText);
    PutString(4, 2, 0, "Y", DisplaySettings.DesktopText);
    ClockTick();
    afterDraw = ScreenText(2, 4, 77);
    PutString(54, 2, 0, "X", DisplaySettings.DesktopText);
    ClockTick();
    sameSecond = ScreenText(2, 54, 54);
    int32_t shown = DosTime();
    while (DosTime() == shown) DosInputStatus();
    ClockTick();
    nextSecond = ScreenText(2, 54, 77);
  }));
  EXPECT_EQ(std::string(Title), afterDraw.substr(0, 28));
  EXPECT_EQ("Tue Mar 05 09:05:07 2024", afterDraw.substr(50));
  EXPECT_EQ("X", sameSecond);
  EXPECT_EQ("Tue Mar 05 09:05:08 2024", nextSecond);
}

TEST_F(DesktopTest, StatusTextIsCentredOnACleanLine) {
  struct Case {
    size_t length;
    int column;
  } cases[] = {{80, 1}, {79, 1}, {78, 2}, {2, 40}, {1, 40}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'm');
    if (c.length > 0) text.front() = '<', text.back() = '>';
    ASSERT_EQ(0, RunOnMachine([&] {
      PutString(1, 25, 80, "", 0x70);
      PutString(1, 25, 0, "old message that must go", 0x70);
      ShowStatus(text.c_str());
    }));
    std::string want(80, ' ');
    if (c.length > 0) want.replace(c.column - 1, c.length, text);
    EXPECT_EQ(want, ScreenRow(25));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(0x1F, ScreenAttr(col, 25)) << col;
  }
}

// A wait shown before the run's first desktop has the plain message line to
// itself, whatever desktop an earlier run in this process drew.
TEST_F(DesktopTest, FileWaitBeforeTheDesktopIsOnAPlainMessageLine) {
  ASSERT_EQ(0, RunOnMachine([] { DrawDesktop(); }));
  BootFolder(folder);
  ASSERT_EQ(0, RunOnMachine([] {
    ClearScreen(0x07);
    ShowFileWait(PcWaitReason::Folder, 3);
  }));
  std::string want = "Waiting for the program folder ... (3 s)";
  EXPECT_EQ(std::string(20, ' ') + want + std::string(20, ' '), ScreenRow(25));
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(0x07, ScreenAttr(col, 25)) << col;
  EXPECT_EQ(std::string(80, ' '), ScreenRow(2));
}

TEST_F(DesktopTest, OverlongStatusTextStaysOnTheMessageLine) {
  std::string text = std::string(80, 'a') + "overflow";
  ASSERT_EQ(0, RunOnMachine([&] {
    PutString(1, 24, 80, "", 0x07);
    ShowStatus(text.c_str());
  }));
  EXPECT_EQ(std::string(80, 'a'), ScreenRow(25));
  EXPECT_EQ(std::string(80, ' '), ScreenRow(24));
}

// ---- In the running program -------------------------------------------------

Menu* StationMenu() {
  Menu* root = NewMenu("", "MAIN MENU");
  root->AddCommand(NewItem("Editor", {"echo editor"}, "Runs the editor"));
  root->AddCommand(NewItem("Games", {"echo games"}, "Plays a game"));
  return root;
}

void WriteStation(const ProgramFolder& folder, int32_t blankDelay) {
  DisplaySettingsRecord s = DefaultDisplaySettings;
  s.BlankDelay = blankDelay;
  WriteMenuFile(folder, "LOCAL.MNU", StationMenu(), s);
}

bool Blanked() { return ScreenRow(2) == Blanker || ScreenRow(3) == Blanker; }

TEST_F(DesktopTest, ClockFollowsTheVirtualClockInTheMenuLoop) {
  WriteStation(folder, 0);
  std::vector<std::pair<std::string, double>> seen;
  ScriptWait(0.5);
  for (int i = 0; i < 4; ++i) {
    ScriptDo([&] { seen.emplace_back(ScreenText(2, 54, 77), ScriptClock()); });
    ScriptWait(1.0);
  }
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ("Tue Mar 05 09:05:07 2024", seen[0].first);
  for (const auto& [text, clock] : seen) {
    EXPECT_EQ(ClockText(static_cast<int64_t>(clock)), text) << clock;
  }
  EXPECT_EQ("Tue Mar 05 09:05:10 2024", seen[3].first);
}

TEST_F(DesktopTest, MenuFileNameAfterMIsShownAsTyped) {
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-MMyMenus1.Mnu"}));
  EXPECT_EQ("\xB3  MyMenus1.Mnu  \xB3", ScreenText(2, 34, 51));
  EXPECT_EQ("\xC2" + std::string(16, '\xC4') + "\xC2", ScreenText(1, 34, 51));
}

TEST_F(DesktopTest, BlankerStartsWhenTheIdleTimeExceedsTheDelay) {
  WriteStation(folder, 60);
  bool at60 = true, at61 = false;
  ScriptWait(60.5);
  ScriptDo([&] { at60 = Blanked(); });
  ScriptWait(1.0);
  ScriptDo([&] { at61 = Blanked(); });
  ScriptKey('x');   // back from the blanker before the script ends
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
  EXPECT_FALSE(at60) << "60 seconds idle is not more than a delay of 60";
  EXPECT_TRUE(at61);
}

// The time of day set back or forward an hour while the station is idle:
// the blanker starts after the same 61 seconds, by the clock that runs.
TEST_F(DesktopTest, BlankerIdleTimeIgnoresTheTimeOfDayBeingSet) {
  for (double shift : {-3600.0, 3600.0}) {
    WriteStation(folder, 60);
    BootFolder(folder);
    bool at30 = true, at61 = false;
    ScriptWait(10);
    ScriptDo([shift] { ScriptSetTimeOfDay(shift); });
    ScriptWait(20);
    ScriptDo([&] { at30 = Blanked(); });
    ScriptWait(31.5);
    ScriptDo([&] { at61 = Blanked(); });
    ScriptKey('x');
    EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
    EXPECT_FALSE(at30) << shift;
    EXPECT_TRUE(at61) << shift;
  }
}

TEST_F(DesktopTest, NoBlankerWithoutAPositiveDelay) {
  // 0 switches the blanker off; a negative delay (a file written with a huge
  // unsigned value) would otherwise blank the station at every tick.
  for (int32_t delay : {0, -1, -60}) {
    SCOPED_TRACE(delay);
    BootFolder(folder);
    WriteStation(folder, delay);
    bool blanked = true;
    ScriptWait(600);
    ScriptDo([&] { blanked = Blanked(); });
    EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
    EXPECT_FALSE(blanked);
    EXPECT_EQ(std::string(Title), ScreenText(2, 4, 31));
  }
}

TEST_F(DesktopTest, MouseMovedByOneUnitRestartsTheIdleTime) {
  BootFolder(folder, true);
  WriteStation(folder, 60);
  bool afterMove = true, later = false;
  ScriptWait(40);
  ScriptMouseMove(9, 8);   // start-up put the pointer at 8,8
  ScriptWait(40);          // 80 s since start, 40 since the move
  ScriptDo([&] { afterMove = Blanked(); });
  ScriptWait(22.5);   // the move counts from the tick after it, at 41 s
  ScriptDo([&] { later = Blanked(); });
  ScriptKey('x');
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
  EXPECT_FALSE(afterMove);
  EXPECT_TRUE(later);
}

// Clicks the navigator drops (here on the title bar, the pointer not moved)
// end no pass, so the idle time runs on from the last key.
TEST_F(DesktopTest, DroppedClicksDoNotRestartTheIdleTime) {
  BootFolder(folder, true);
  WriteStation(folder, 10);
  bool blanked = false;
  ScriptWait(6);
  for (int button : {1, 0}) {
    ScriptMouseButton(button, true);
    ScriptWait(0.2);
    ScriptMouseButton(button, false);
  }
  ScriptWait(5.2);   // 11.6 s idle since start, 5.2 since the clicks
  ScriptDo([&] { blanked = Blanked(); });
  ScriptKey('x');
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
  EXPECT_TRUE(blanked);
}

}  // namespace
