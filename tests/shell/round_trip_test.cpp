// The station round trip on the scripted PC: a launch two submenus deep
// writes the launch file, the next run-mode start reopens the same submenus
// with the item highlighted; Ctrl-Break reopens the menus that are open.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include "platform/pc.h"
#include "support/faulty_files.h"
#include "support/program_fixture.h"
#include "tui/keyboard.h"

namespace {

// Root: Alpha (submenu, password "pw" when protected) > Beta (its entry 1)
// > Gamma (its entry 2); items carry names that occur once on the screen.
Menu* RoundTripTree(bool protectAlpha) {
  Menu* root = NewMenu("", "ROOT");
  root->Column = 2;
  root->Row = 5;
  Menu* alpha = NewMenu("Alpha", "ALPHA", "", protectAlpha ? "pw" : "");
  alpha->Column = 14;
  alpha->Row = 7;
  root->AddSubmenu(alpha);
  root->AddCommand(NewItem("Rootitem", {"echo root"}));
  alpha->AddCommand(NewItem("First", {"echo first"}));
  Menu* beta = NewMenu("Beta", "BETA");
  beta->Column = 30;
  beta->Row = 9;
  alpha->AddSubmenu(beta);
  beta->AddCommand(NewItem("Xray", {"echo x"}));
  beta->AddCommand(NewItem("Yankee", {"echo y", "mkdir out"}));
  Menu* gamma = NewMenu("Gamma", "GAMMA");
  gamma->Column = 46;
  gamma->Row = 11;
  beta->AddSubmenu(gamma);
  gamma->AddCommand(NewItem("Zulu", {"echo z"}));
  return root;
}

// Where a name stands on the screen (column of its first letter, row), or
// {0, 0}.
std::pair<int, int> Find(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    size_t at = ScreenRow(row).find(text);
    if (at != std::string::npos) return {int(at) + 1, row};
  }
  return {0, 0};
}

// The entry's row is painted in the bar colour (0x0F) or the text colour.
bool Highlighted(const std::string& name) {
  auto [column, row] = Find(name);
  return column > 0 && ScreenAttr(column, row) == 0x0F;
}

void WalkToYankee() {
  ScriptKey(KeyEnter);   // Alpha
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Beta
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Yankee
}

const std::string YankeeBatch =
    CrLf({"REM AB", "REM 2", "REM 1", "echo y", "mkdir out", "C:", "CD C:\\", "MENU.BAT"});

class RoundTripTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }
  ProgramFolder folder_;
};

TEST_F(RoundTripTest, LaunchTwoDeepAndComeBack) {
  WriteMenuFile(folder_, "LOCAL.MNU", RoundTripTree(false));
  BootFolder(folder_);
  WalkToYankee();
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), 0);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"), YankeeBatch);

  BootFolder(folder_);
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_FALSE(folder_.Exists("LOCAL.BAT"));
  EXPECT_STREQ(MenuPath, "AB");
  EXPECT_EQ(PathPos, 2);
  EXPECT_NE(Find("Alpha").first, 0);
  EXPECT_NE(Find("First").first, 0);
  EXPECT_TRUE(Highlighted("Yankee"));
  EXPECT_FALSE(Highlighted("Xray"));
  EXPECT_EQ(Find("Zulu").first, 0);   // Gamma stays closed

  // Escape twice and a launch from the root writes an empty path.
  BootFolder(folder_);
  ScriptKey(KeyEsc);
  ScriptKey(KeyEsc);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  folder_.Write("LOCAL.BAT", YankeeBatch);
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), 0);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"),
            CrLf({"REM ", "REM 0", "REM 1", "echo root", "C:", "CD C:\\", "MENU.BAT"}));
}

TEST_F(RoundTripTest, ProtectedSubmenuOnThePathAsksAgain) {
  WriteMenuFile(folder_, "LOCAL.MNU", RoundTripTree(true));
  folder_.Write("LOCAL.BAT", YankeeBatch);
  BootFolder(folder_);
  ScriptText("PW");   // passwords compare without regard to case
  ScriptKey(KeyEnter);
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_TRUE(Highlighted("Yankee"));

  // A wrong password ends the replay at the root, on the refused entry.
  folder_.Write("LOCAL.BAT", YankeeBatch);
  BootFolder(folder_);
  ScriptText("no");
  ScriptKey(KeyEnter);
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_EQ(Find("First").first, 0);
  EXPECT_TRUE(Highlighted("Alpha"));
  EXPECT_EQ(PathDepth, 0);
}

// A launch file that cannot be written keeps the station in the menu: no
// exit, no file, a notice on the message line.
TEST_F(RoundTripTest, UnwritableLaunchFileKeepsTheMenu) {
  WriteMenuFile(folder_, "LOCAL.MNU", RoundTripTree(false));
  std::filesystem::create_directory(folder_.Path() + "/LOCAL.BAT");
  BootFolder(folder_);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Rootitem
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path() + "/LOCAL.BAT"));
  EXPECT_NE(ScreenRow(25).find("LOCAL.BAT"), std::string::npos) << ScreenRow(25);
  EXPECT_TRUE(Highlighted("Rootitem"));
}

void MarkDesktop(void*) { PokeByte(0xB800, (23 * 80 + 79) * 2, 'M'); }

TEST_F(RoundTripTest, CtrlBreakThreeDeepReopensTheSameMenus) {
  WriteMenuFile(folder_, "LOCAL.MNU", RoundTripTree(false));
  BootFolder(folder_);
  ScriptKey(KeyEnter);   // Alpha
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Beta
  ScriptKey(KeyDown);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Gamma
  ScriptWait(0.5);
  ScriptCall(MarkDesktop, nullptr);
  ScriptWait(0.5);
  ScriptCtrlBreak();
  ScriptWait(0.5);
  ASSERT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_NE(ScreenChar(80, 24), 'M');   // the desktop was drawn anew
  EXPECT_STREQ(MenuPath, "ABC");
  EXPECT_EQ(PathDepth, 3);
  EXPECT_EQ(PathPos, 3);
  EXPECT_NE(Find("First").first, 0);
  EXPECT_NE(Find("Xray").first, 0);
  EXPECT_NE(Find("Zulu").first, 0);
  EXPECT_TRUE(Highlighted("Zulu"));
  EXPECT_EQ(BreakFlag, 0);
}

// A launch reads the program folder at most once (one listing of a large
// folder costs more than all the rest of it), and not at all when every
// name is found as it is spelled: the menu file, the station state file,
// and the launch file written under the name the state file had.
TEST_F(RoundTripTest, LaunchReadsTheFolderAtMostOnce) {
  WriteMenuFile(folder_, "LOCAL.MNU", RoundTripTree(false));
  struct Case {
    const char* label;
    const char* stateFile;   // the launch file left by the launch before, renamed so
    int scans;
    const char* written;
  } cases[] = {
      {"no state file yet", nullptr, 1, "LOCAL.BAT"},
      {"every name exact", "LOCAL.BAT", 0, "LOCAL.BAT"},
      {"state file in another spelling", "local.bat", 1, "local.bat"},
  };
  for (const Case& c : cases) {
    if (c.stateFile && std::string(c.stateFile) != "LOCAL.BAT")
      std::filesystem::rename(folder_.Path() + "/LOCAL.BAT", folder_.Path() + "/" + c.stateFile);
    BootFolder(folder_);
    if (c.stateFile) ScriptKey(KeyEnter);   // Yankee again, highlighted on return
    else WalkToYankee();
    FaultsRecord();
    int status = RunQuinmox({"-NOEDIT"});
    int scans = FaultCalls(FileCall::Scan);
    FaultsOff();
    ASSERT_EQ(status, 0) << c.label;
    EXPECT_EQ(scans, c.scans) << c.label;
    EXPECT_EQ(folder_.Read(c.written), YankeeBatch) << c.label;
    if (std::string(c.written) != "LOCAL.BAT") {
      EXPECT_FALSE(folder_.Exists("LOCAL.BAT")) << c.label;
    }
  }
}

}  // namespace
