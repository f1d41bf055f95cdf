// The editor's help screen (F1 in the navigator): every text cell by cell in
// the help colour, closed by any key, keys typed meanwhile swallowed.
#include "editor/help_screens.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "support/navigator_support.h"
#include "support/screen_expect.h"
#include "tui/keyboard.h"

namespace {

// Checks the help screen's picture, its clock and idle timing, and its absence in run mode. Each
// test prepares a menu through the station, queues keys, waits and captures with the Script calls,
// and then lets Edit or Run play them. The captures fill local images and strings, which are
// compared inside the queued steps or after the run returns. ExpectedHelp builds the picture that
// the first test compares with the real screen.
class HelpScreenTest : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, but the loops inside a test share this one, so
  // every pass boots or loads the menu again.
  Station station;
};

// Starts from a copy of the screen underneath, so rows 1 to 3, above the box, keep what was there.
// The frame goes in first because the dividers start at column 1 and must overwrite its side.
ScreenImage ExpectedHelp(const ScreenImage& under, int attr) {
  ScreenImage want = under;
  SetFramedBox(want, 1, 4, 80, 25, attr);
  const struct { int row, col; std::string text; } rows[] = {
      {5, 11, "Ostrevane Quinmox - Menu Creation Command Summary"},
      {6, 1, HelpDivider()},
      {7, 8, "INSERT ------ Add Command           DELETE ------ Remove Command"},
      {8, 8, "ALT+I ------- Add SubMenu           ALT+D ------- Remove SubMenu"},
      {9, 8, "ALT+E ------- Edit Command          ALT+M ------- Move Menu Item"},
      {10, 8, "TAB --------- Move Menu             SPACE ------- Edit Name/Pass/Info"},
      {11, 8, "ENTER ------- Select Item           ESC --------- Close Menu"},
      {12, 8, "ALT+B ------- Blank Delay           ALT+X ------- Exit Program"},
      {13, 8, "ALT+C ------- Clip Item             ALT+P ------- Paste Item"},
      {14, 8, "F1 ---------- Help Display          F2 ---------- Fill Character"},
      {15, 8, "F3 ---------- Help Color            F4 ---------- Menu Title"},
      {16, 8, "F9 ---------- Load Menu             F10 --------- Save Menu"},
      {17, 1, HelpDivider()},
      {18, 5, "F5 = Current Menu Lines   SF5 = Default Menu Lines   AF5 = Destktop Lines"},
      {19, 5, "F6 = Current Menu Title   SF6 = Default Menu Title   AF6 = Destktop Fill"},
      {20, 5, "F7 = Current Menu Text    SF7 = Default Menu Text    AF7 = Desktop Text"},
      {21, 5, "F8 = Current Menu Bar     SF8 = Default Menu Bar     AF8 = Desktop Input"},
      {22, 1, HelpDivider()},
      {23, 6, "Left click on an item to select.  Right click inside a menu to close."},
      {24, 9, "Left click and hold on the top line of a menu, and drag to move."},
  };
  // The table holds row before column, while SetText takes the column first.
  for (const auto& r : rows) SetText(want, r.col, r.row, r.text, attr);
  return want;
}

// Shown over the menus, in the help colour of the file; the keys typed while
// it is up close it and go no further; the screen comes back whole.
TEST_F(HelpScreenTest, CellByCellInTheHelpColourAndGoneOnAnyKey) {
  // Two colours, so that a help screen ignoring the file's setting cannot pass both rounds.
  for (int colour : {0x2F, 0x5E}) {
    SCOPED_TRACE(colour);
    DisplaySettingsRecord settings = DefaultDisplaySettings;
    settings.HelpColour = static_cast<int16_t>(colour);
    Menu* root = Placed(ItemMenu("", {"Alpha", "Beta", "Gamma"}), 20, 6);
    WriteMenuFile(station.Folder, "LOCAL.MNU", root, settings);
    station.Boot();
    ScreenImage before{}, help{}, after{};
    // Only queued here: the lambda runs inside Edit and writes through references, so the images
    // must be declared before it and outlive that call.
    ScriptDo([&] { before = CaptureScreen(); });
    ScriptKey(KeyF1);
    // Captures first, then types: the first Down closes the help. If the rest leaked through, the
    // bar would move or F1 would open the help again.
    ScriptDo([&] {
      help = CaptureScreen();
      ScriptTypeAhead({KeyDown, KeyDown, 'g', KeyEnter, KeyF1});
    });
    ScriptDo([&] { after = CaptureScreen(); });
    EXPECT_EQ(station.Edit(), ScriptEnded);

    ScreenImage under = before;   // as the key left it: the bar removed
    // The root's frame starts at column 20, row 6, so its first entry is on row 9 and the bar
    // begins at column 21. A Width of 7 gives columns 21 to 27.
    for (int c = 21; c <= 20 + RootMenu->Width; ++c) SetCell(under, c, 9, -1, TestText);
    ScreenImage want = ExpectedHelp(under, colour);
    // A row is 80 cells of two bytes, hence 160; three rows end just above the box.
    memcpy(want.Bytes, help.Bytes, 3 * 160);   // the title bar's clock goes on
    EXPECT_TRUE(want == help) << DescribeDifference(want, help);
    // Here the bar stays in the expected image, so its return is checked too.
    memcpy(before.Bytes, after.Bytes, 3 * 160);
    EXPECT_TRUE(before == after) << DescribeDifference(before, after);
    EXPECT_EQ(RootMenu->Current, 0);
  }
}

// The two waits add up to 100, more than the 65 that brings the blanker in a later test. The menu
// stays visible only if Esc restarts the count.
TEST_F(HelpScreenTest, ClockRunsAndTheIdleTimeCountsFromTheClosingKey) {
  station.Load(ItemMenu("", {"Alpha"}));
  std::string clock;
  ScriptKey(KeyF1);
  ScriptDo([&] { clock = ScreenText(2, 54, 77); });
  ScriptWait(50);
  ScriptDo([&] { EXPECT_NE(ScreenText(2, 54, 77), clock); });
  ScriptKey(KeyEsc);
  ScriptWait(50);
  ScriptDo([&] {
    EXPECT_FALSE(ScreenShows("Screen Blanker Active"));
    EXPECT_EQ(MessageLine(), "About Alpha");
  });
  EXPECT_EQ(station.Edit(), ScriptEnded);
}

// The key that opens a screen counts as activity: idle in the menu before it
// does not bring the blanker early.
TEST_F(HelpScreenTest, IdleTimeBeforeTheOpeningKeyDoesNotCountInHelpOrCommandEditor) {
  // 50 before the key and 30 after make 80, enough to blank if the opening key did not reset the
  // idle time; 30 alone is not.
  struct Case { int key; const char* shown; } cases[] = {
      {KeyF1, "Menu Creation Command Summary"}, {KeyAltE, "Command editor active."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    station.Load(WithEntries(ItemMenu("", {}), {NewItem("Alpha", {"echo a"})}));
    ScriptWait(50);
    ScriptKey(c.key);
    ScriptWait(30);
    ScriptDo([&] {
      EXPECT_FALSE(ScreenShows("Screen Blanker Active"));
      EXPECT_TRUE(ScreenShows(c.shown));
    });
    ScriptKey(KeyEsc);
    EXPECT_EQ(station.Edit(), ScriptEnded);
  }
}

TEST_F(HelpScreenTest, BlankerStartsFromTheHelpScreenAndGivesItBack) {
  station.Load(ItemMenu("", {"Alpha"}));
  ScreenImage help{}, back{};
  ScriptKey(KeyF1);
  ScriptDo([&] { help = CaptureScreen(); });
  ScriptWait(65);
  ScriptDo([&] { EXPECT_TRUE(ScreenShows("Screen Blanker Active")); });
  ScriptKey('x');   // ends the blanker only
  ScriptWait(0.5);
  ScriptDo([&] { back = CaptureScreen(); });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  // Only the help box's rows are compared, as the clock above it has moved on. Had 'x' closed the
  // help as well, these rows would differ.
  for (int row = 4; row <= 25; ++row)
    EXPECT_EQ(ScreenImageRow(back, row), ScreenImageRow(help, row)) << row;
}

// Uses Run in place of Edit, where F1 must leave everything below the title rows unchanged.
TEST_F(HelpScreenTest, RunModeShowsNothing) {
  station.Load(ItemMenu("", {"Alpha"}));
  ScreenImage before{}, after{};
  ScriptDo([&] { before = CaptureScreen(); });
  ScriptKey(KeyF1);
  ScriptDo([&] { after = CaptureScreen(); });
  EXPECT_EQ(station.Run(), ScriptEnded);
  memcpy(before.Bytes, after.Bytes, 3 * 160);
  EXPECT_TRUE(before == after) << DescribeDifference(before, after);
}

}  // namespace
