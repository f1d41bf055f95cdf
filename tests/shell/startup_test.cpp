// Start-up: switches, station and file names, home directory, the refused
// starts with their messages, the empty edit-mode menu, and the exit screen.
#include <gtest/gtest.h>
#include "support/shown_text.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "support/faulty_files.h"
#include "support/program_fixture.h"
#include "platform/cp437.h"
#include "platform/pc/backend.h"
#include "shell/cycle_services.h"
#include "shell/startup.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"

namespace {

// The exit text as the terminal gets it.
std::string Shown(const std::string& text) { return ShownText(text.c_str()); }

class StartupTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }

  // A small valid menu file under this name: one item in the root.
  void WriteSmallMenu(const std::string& name) {
    Menu* root = NewMenu("", "MAIN");
    root->AddCommand(NewItem("Item", {"echo hi"}));
    WriteMenuFile(folder_, name, root);
  }

  ProgramFolder folder_;
};

// The exit banner: a double frame of 54 columns around the version line.
const std::string BannerLines[3] = {
    "\xC9" + std::string(52, '\xCD') + "\xBB",
    "\xBA         Quinmox Version 2.00 - Menu Shell          \xBA",
    "\xC8" + std::string(52, '\xCD') + "\xBC",
};

// Rows 1-3 show the banner in 0x70, the rest of the screen is blank in 0x07,
// the cursor is the normal underline and blinking is back on.
void ExpectExitScreen(bool banner) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      bool bannerCell = banner && row <= 3 && column <= 54;
      SCOPED_TRACE(testing::Message() << "cell " << column << "," << row);
      ASSERT_EQ(ScreenAttr(column, row), bannerCell ? 0x70 : 0x07);
      if (bannerCell)
        ASSERT_EQ(ScreenChar(column, row), uint8_t(BannerLines[row - 1].at(column - 1)));
      else
        ASSERT_EQ(ScreenChar(column, row), ' ');
    }
  ScriptCursor cursor = ScreenCursor();
  EXPECT_TRUE(cursor.Visible);
  EXPECT_EQ(cursor.Start, 6);
  EXPECT_EQ(cursor.End, 7);
  EXPECT_EQ(cursor.Column, 1);
  EXPECT_EQ(cursor.Row, banner ? 5 : 1);
  EXPECT_TRUE(ScriptBlinkEnabled());
}

struct SwitchCase {
  std::vector<std::string> Args;
  int NoEditValue, NoReturnValue;
  const char* Menu;
  const char* StartBatch;
};

TEST_F(StartupTest, SwitchTable) {
  WriteSmallMenu("LOCAL.MNU");
  WriteSmallMenu("OFFICE.MNU");
  const SwitchCase cases[] = {
      {{}, 0, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"-noedit"}, 1, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"-NOE"}, 1, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"-NoEditor"}, 1, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"-NORX"}, 0, 1, "LOCAL.MNU", "MENU.BAT"},
      {{"-noreturn", "-NOEDIT"}, 1, 1, "LOCAL.MNU", "MENU.BAT"},
      {{"-NO"}, 0, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"NOEDIT"}, 0, 0, "LOCAL.MNU", "MENU.BAT"},
      {{"-MOFFICE.MNU"}, 0, 0, "OFFICE.MNU", "MENU.BAT"},
      {{"-moffice.mnu", "-NOE"}, 1, 0, "office.mnu", "MENU.BAT"},
      {{"-Mabcdefghijklmnop"}, 0, 0, "abcdefghijkl", "MENU.BAT"},
      {{"-MA.MNU", "-MOFFICE.MNU"}, 0, 0, "OFFICE.MNU", "MENU.BAT"},
      {{"-BSTART.BAT"}, 0, 0, "LOCAL.MNU", "START.BAT"},
      {{"-bStart13Chars.BAT"}, 0, 0, "LOCAL.MNU", "Start13Chars"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    BootFolder(folder_);
    ASSERT_EQ(RunQuinmox(c.Args), ScriptEnded);
    EXPECT_EQ(NoEdit, c.NoEditValue);
    EXPECT_EQ(NoReturn, c.NoReturnValue);
    EXPECT_STREQ(MenuFileName, c.Menu);
    EXPECT_STREQ(StartBatchName, c.StartBatch);
    EXPECT_STREQ(StationFileName, "LOCAL.BAT");
    EXPECT_STREQ(HomeDir, "C:\\");
    EXPECT_EQ(HomeDrive, 2);
  }
}

TEST_F(StartupTest, MenuSwitchAloneInRunMode) {
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-NOEDIT", "-M"}), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Unable to open menu file \n");
  ExpectExitScreen(true);
}

struct StationCase {
  const char* Value;   // nullptr: QUINMOX not set
  const char* Base;    // nullptr: refused
  const char* Why;     // the reason given when refused
};

// A value is taken only when it is a DOS name base already, in any case, so
// two different values never share a launch batch file.
TEST_F(StartupTest, StationNames) {
  const char* const bad = "has characters a DOS file name cannot hold";
  const char* const tooLong = "is longer than the 8 characters of a DOS file name";
  const char* const empty = "is not a valid file name";
  const char* const device = "is the name of a DOS device";
  const StationCase cases[] = {
      {nullptr, "LOCAL", nullptr},
      {"office", "OFFICE", nullptr},
      {"Room-12", "ROOM-12", nullptr},
      {"ABCDEFGH", "ABCDEFGH", nullptr},
      {"!#$%&'()", "!#$%&'()", nullptr},
      {"@^_`{}~-", "@^_`{}~-", nullptr},
      {"STATION01", nullptr, tooLong},
      {"verylongname", nullptr, tooLong},
      {"a/b", nullptr, bad},
      {"a b", nullptr, bad},
      {"a.b/c\\d:e", nullptr, bad},
      {"st\xe9" "a~1", nullptr, bad},
      {"ABCDEFGH ", nullptr, bad},
      {"con", nullptr, device},
      {"Com1", nullptr, device},
      {"CONSOLE", "CONSOLE", nullptr},
      {"../..", nullptr, empty},
      {"", nullptr, empty},
  };
  for (const StationCase& c : cases) {
    SCOPED_TRACE(c.Value ? c.Value : "(not set)");
    BootFolder(folder_);
    if (c.Value) ScriptSetEnv("QUINMOX", c.Value);
    int status = RunQuinmox();
    EXPECT_STREQ(StationName, c.Value ? c.Value : "LOCAL");
    if (!c.Base) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(ScriptStdout(), Shown(std::string("QUINMOX: Station name \"") + c.Value + "\" " + c.Why + "\n"));
      EXPECT_TRUE(folder_.Names().empty());
      continue;
    }
    EXPECT_EQ(status, ScriptEnded);
    EXPECT_EQ(std::string(StationFileName), std::string(c.Base) + ".BAT");
    EXPECT_EQ(std::string(MenuFileName), std::string(c.Base) + ".MNU");
  }
}

// Control characters of a refused value reach the terminal as glyphs, and a
// long value is cut.
TEST_F(StartupTest, RefusedStationNameIsShownSafelyAndCut) {
  BootFolder(folder_);
  ScriptSetEnv("QUINMOX", ("\x1b]0;title\x07/" + std::string(60, 'x')).c_str());
  EXPECT_EQ(RunQuinmox(), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Station name \"\u2190]0;title\u2022/" + std::string(25, 'x') +
                                "...\" has characters a DOS file name cannot hold\n");
  // A name in UTF-8 is the user's own text, not its bytes taken one by one.
  BootFolder(folder_);
  ScriptSetEnv("QUINMOX", "B\u00fcro-\u00a7");
  EXPECT_EQ(RunQuinmox(), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Station name \"B\u00fcro-\u00a7\" has characters a DOS file name cannot hold\n");
}

// Every text on the way out passes the one filter: controls as their code
// page 437 glyphs, other characters of the code page as theirs (here in the
// refusal of a -M value that is not a plain file name).
TEST_F(StartupTest, MenuFileNameInTheExitMessageIsShownAsGlyphs) {
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-NOEDIT", "-M\x1b[2J\x9b" "1m\r\x9a.MN"}), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Menu file \"\u2190[2J\u00a21m\u266a\u00dc.MN\" holds a character "
                            "a file name cannot hold\n");
}

TEST_F(StartupTest, HomeDirectoryFromTheProgramPath) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.Path() + "/APPS/MENU");
  Menu* root = NewMenu("", "MAIN");
  root->AddCommand(NewItem("Item", {"DIR"}));
  std::string menuPath = folder_.Path() + "/APPS/MENU/LOCAL.MNU";
  {
    ProgramFolder scratch;
    WriteMenuFile(scratch, "LOCAL.MNU", root);
    fs::copy_file(scratch.Path() + "/LOCAL.MNU", menuPath);
  }
  ResetProgramState();
  ResetProgramState();
  BootFolder(folder_);
  ScriptKey(KeyEnter);
  EXPECT_EQ(ScriptRun(QuinmoxMain, {"c:\\apps\\menu\\quinmox.exe", "-NOEDIT"}), 0);
  EXPECT_STREQ(HomeDir, "C:\\APPS\\MENU");
  EXPECT_EQ(HomeDrive, 2);
  // The menu was found in the program's directory, and the launch file
  // landed there too.
  EXPECT_EQ(folder_.Read("APPS/MENU/LOCAL.BAT"),
            CrLf({"REM ", "REM 0", "REM 0", "DIR", "C:", "CD C:\\APPS\\MENU", "MENU.BAT"}));
}

TEST_F(StartupTest, OldDosIsRefused) {
  BootFolder(folder_);
  ScriptSetDosVersion(2, 11);
  EXPECT_EQ(RunQuinmox(), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: This program requires DOS 3.00 or greater!\n");
  ExpectExitScreen(true);
  BootFolder(folder_);
  ScriptSetDosVersion(3, 0);
  EXPECT_EQ(RunQuinmox(), ScriptEnded);
}

TEST_F(StartupTest, EditModeWithoutMenuFileStartsEmpty) {
  BootFolder(folder_);
  ASSERT_EQ(RunQuinmox(), ScriptEnded);
  ASSERT_NE(RootMenu, nullptr);
  EXPECT_EQ(RootMenu->Count, 0);
  EXPECT_EQ(RootMenu->Column, 1);
  EXPECT_EQ(RootMenu->Row, 4);
  EXPECT_EQ(RootMenu->LinesColour, 0x3F);
  EXPECT_EQ(RootMenu->TitleColour, 0x3F);
  EXPECT_EQ(RootMenu->TextColour, 0x3F);
  EXPECT_EQ(RootMenu->BarColour, 0x0F);
  EXPECT_EQ(memcmp(&DisplaySettings, &DefaultDisplaySettings, sizeof DisplaySettings), 0);
  EXPECT_EQ(ScreenChar(60, 20), 0xB1);
  EXPECT_EQ(ScreenAttr(60, 20), 0x1F);
  EXPECT_FALSE(ScriptBlinkEnabled());
  EXPECT_FALSE(ScreenCursor().Visible);
  EXPECT_TRUE(folder_.Names().empty());   // nothing written
}

TEST_F(StartupTest, RunModeWithoutMenuFileIsRefused) {
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-NOEDIT"}), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Unable to open menu file LOCAL.MNU\n");
}

// A station whose menu file gives an error at start tries again: one I/O
// error is gone by the next read; a folder that is away (ENOTCONN, as a
// network mount cut off) is waited for, the keys typed meanwhile dropped
// rather than run, for QUINMOX_FOLDER_WAIT seconds (120 by default), and
// then the start is refused with the host's reason. A folder at the name
// is named.
TEST_F(StartupTest, RunModeStartTriesAgainAndSaysWhy) {
  struct Row {
    const char* what;
    int error;
    int failedOpens;   // of the menu file, then it opens (-1: never)
    const char* wait;  // QUINMOX_FOLDER_WAIT, or null
    int status;
    const char* message;
    int leastSeconds, mostSeconds;
  };
  const Row rows[] = {
      {"one I/O error", EIO, 1, nullptr, ScriptEnded, "", 0, 2},
      {"a cut of a minute", ENOTCONN, 45, nullptr, ScriptEnded, "", 60, 100},
      {"a cut longer than the wait", ENOTCONN, -1, nullptr, 2,
       "QUINMOX: Unable to open menu file LOCAL.MNU: the file server cannot be reached\n", 120, 125},
      {"a shorter wait set", ESTALE, -1, "10", 2, "QUINMOX: Unable to open menu file LOCAL.MNU: stale file handle\n",
       10, 15},
      {"a folder at the name", 0, 0, nullptr, 2, "QUINMOX: Unable to open menu file LOCAL.MNU: it is a folder\n", 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ProgramFolder each;
    if (row.error) {
      Menu* root = NewMenu("", "MAIN");
      root->AddCommand(NewItem("Item", {"echo hi"}));
      WriteMenuFile(each, "LOCAL.MNU", root);
    } else {
      std::filesystem::create_directory(each.Path() + "/LOCAL.MNU");
    }
    BootFolder(each);
    if (row.wait) PcSetEnv("QUINMOX_FOLDER_WAIT", row.wait);
    static int opensToFail;
    opensToFail = row.failedOpens;
    if (row.error) {
      FaultRefuse(FileCall::Open, row.error, "LOCAL.MNU");
      FaultBeforeEach(FileCall::Open, [](int n) {
        if (n == 3) ScriptTypeAhead({KeyEnter});   // would launch the item
        if (n == opensToFail + 1) FaultRefuse(FileCall::Count, 0);
      }, "LOCAL.MNU");
    }
    int32_t start = PcUptime();
    EXPECT_EQ(RunQuinmox({"-NOEDIT"}), row.status);
    int32_t waited = PcUptime() - start;
    FaultsOff();
    EXPECT_EQ(ScriptStdout(), row.message);
    EXPECT_GE(waited, row.leastSeconds);
    EXPECT_LE(waited, row.mostSeconds);
    EXPECT_FALSE(each.Exists("LOCAL.BAT")) << "a key typed during the wait was run";
    ResetProgramState();
  }
}

// A damaged read is read again, from the name again: in a folder others can
// write, the file found there the second time is judged as the first was,
// and one of another user's swapped in meanwhile is refused.
TEST_F(StartupTest, MenuFileSwappedInAfterADamagedReadIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
  WriteSmallMenu("LOCAL.MNU");
  static std::string whole, path;
  whole = folder_.Read("LOCAL.MNU");
  path = folder_.Path() + "/LOCAL.MNU";
  folder_.Write("LOCAL.MNU", whole.substr(0, whole.size() - 12));
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0775), 0);
  BootFolder(folder_);
  FaultsRecord();
  FaultBeforeEach(FileCall::Open, [](int n) {
    if (n != 2) return;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    if (chown(path.c_str(), 4242, 0) != 0) ADD_FAILURE() << "chown";
  }, "LOCAL.MNU");
  EXPECT_EQ(RunQuinmox({"-NOEDIT"}), 2);
  FaultsOff();
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Not running the menu file LOCAL.MNU: LOCAL.MNU belongs to user 4242, not to "
                            "root, the folder's owner or you\n");
}

TEST_F(StartupTest, DamagedMenuFile) {
  WriteSmallMenu("LOCAL.MNU");
  std::string whole = folder_.Read("LOCAL.MNU");
  folder_.Write("LOCAL.MNU", whole.substr(0, whole.size() - 12));
  folder_.Write("LOCAL.BAT", CrLf({"REM ", "REM 0", "REM 0"}));

  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-NOEDIT"}), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Menu file LOCAL.MNU is damaged\n");

  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox(), ScriptEnded);
  EXPECT_NE(ScreenRow(25).find("Menu file LOCAL.MNU is damaged"), std::string::npos)
      << ScreenRow(25);
  EXPECT_EQ(ScriptStdout(), "");
  EXPECT_TRUE(folder_.Exists("LOCAL.BAT"));
}

// A read that finds damage is made again after a pause: a file caught in
// the middle of its change (as a network file system can hand it out) is
// used once a read is sound; "damaged" only when two reads agree, and a
// file that differs at every read is said to change.
TEST_F(StartupTest, DamagedReadIsReadAgainBeforeItCounts) {
  WriteSmallMenu("LOCAL.MNU");
  static std::string whole, path;
  whole = folder_.Read("LOCAL.MNU");
  path = folder_.Path() + "/LOCAL.MNU";
  static auto cut = [](size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
  };
  struct Case { void (*before)(int n); int status; const char* out; };
  const Case cases[] = {
      // torn at the first read only
      {[](int n) { cut(n == 1 ? whole.size() - 12 : whole.size()); }, ScriptEnded, ""},
      // torn the same way at every read
      {[](int) { cut(whole.size() - 12); }, 2, "QUINMOX: Menu file LOCAL.MNU is damaged\n"},
      // torn somewhere else at every read
      {[](int n) { cut(whole.size() - 12 - size_t(n)); }, 2,
       "QUINMOX: Menu file LOCAL.MNU changed while it was being read\n"},
  };
  for (const Case& c : cases) {
    folder_.Write("LOCAL.MNU", whole);
    BootFolder(folder_);
    FaultBeforeEach(FileCall::Open, c.before, "LOCAL.MNU");
    EXPECT_EQ(RunQuinmox({"-NOEDIT"}), c.status) << c.out;
    FaultsOff();
    EXPECT_EQ(ScriptStdout(), c.out);
  }
}

TEST_F(StartupTest, StationFileReadAndDeletedOnlyInRunMode) {
  WriteSmallMenu("LOCAL.MNU");
  const std::string state = CrLf({"REM ", "REM 0", "REM 0", "echo hi", "C:", "CD C:\\", "MENU.BAT"});
  folder_.Write("LOCAL.BAT", state);
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox(), ScriptEnded);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"), state);
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-NOE"}), ScriptEnded);
  EXPECT_FALSE(folder_.Exists("LOCAL.BAT"));
}

TEST_F(StartupTest, AltXEndsWithTheBanner) {
  BootFolder(folder_);
  ScriptKey(KeyAltX);
  EXPECT_EQ(RunQuinmox(), 1);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Normal program termination.\n");
  ExpectExitScreen(true);
  EXPECT_EQ(RootMenu, nullptr);   // the tree was destroyed
}

TEST_F(StartupTest, RunModeHasNoQuitKey) {
  WriteSmallMenu("LOCAL.MNU");
  BootFolder(folder_);
  ScriptKey(KeyAltX);
  ScriptKey(KeyEsc);
  EXPECT_EQ(RunQuinmox({"-NOEDIT"}), ScriptEnded);
  EXPECT_EQ(ScriptPendingItems(), 0);
}

TEST_F(StartupTest, LaunchEndsWithAClearScreenAndNoText) {
  WriteSmallMenu("LOCAL.MNU");
  BootFolder(folder_, true);
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunQuinmox({"-NOEDIT"}), 0);
  EXPECT_EQ(ScriptStdout(), "");
  ExpectExitScreen(false);
  // The driver's reset at the end: no handler, the pointer hidden in the
  // middle of the screen, where a PC mouse driver puts it.
  EXPECT_FALSE(ScriptMouseHandlerInstalled());
  EXPECT_EQ(MouseColumn(), 320);
  EXPECT_EQ(MouseRow(), 100);
  EXPECT_EQ(ScriptMouseHideCount(), 1);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"),
            CrLf({"REM ", "REM 0", "REM 0", "echo hi", "C:", "CD C:\\", "MENU.BAT"}));
}

// The pointer starts on column 2, row 2.
TEST_F(StartupTest, MouseHandlerInstalledWhenADriverAnswers) {
  BootFolder(folder_, true);
  ASSERT_EQ(RunQuinmox(), ScriptEnded);
  EXPECT_NE(MouseAvailable, 0);
  EXPECT_TRUE(ScriptMouseHandlerInstalled());
  EXPECT_EQ(MouseColumn(), 8);
  EXPECT_EQ(MouseRow(), 8);
  BootFolder(folder_, false);
  ASSERT_EQ(RunQuinmox(), ScriptEnded);
  EXPECT_EQ(MouseAvailable, 0);
  EXPECT_FALSE(ScriptMouseHandlerInstalled());
}

struct MouseCase {
  uint16_t Conditions;
  MoveModeKind MoveBefore;
  int16_t RightBefore;
  MoveModeKind MoveAfter;
  int16_t RightAfter;
};

TEST(MouseEvents, PressAndReleaseBits) {
  const MouseCase cases[] = {
      {0x02, MoveNone, 0, MoveButton, 0},
      {0x04, MoveButton, 0, MoveNone, 0},
      {0x06, MoveNone, 0, MoveNone, 0},   // release wins
      {0x08, MoveNone, 0, MoveNone, 1},
      {0x10, MoveNone, 1, MoveNone, 0},
      {0x18, MoveNone, 0, MoveNone, 0},
      {0x0A, MoveNone, 0, MoveButton, 1},
      {0x20, MoveButton, 1, MoveButton, 1},
      {0x40, MoveNone, 0, MoveNone, 0},
      {0x01, MoveNone, 0, MoveNone, 0},   // movement alone
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.Conditions);
    MoveMode = c.MoveBefore;
    RightButtonDown = c.RightBefore;
    OnMouseEvent(c.Conditions, 0, 0, 0);
    EXPECT_EQ(MoveMode, c.MoveAfter);
    EXPECT_EQ(RightButtonDown, c.RightAfter);
  }
  MoveMode = MoveNone;
  RightButtonDown = 0;
}

TEST(BreakAndRebuild, FlagsOnly) {
  ResetProgramState();
  EXPECT_NE(OnBreak(), 0);
  EXPECT_EQ(BreakFlag, 1);
  PathDepth = 3;
  RequestRebuild();
  EXPECT_EQ(ExitAction, ExitRebuild);
  EXPECT_EQ(ReplayState, ReplayOpening);
  EXPECT_EQ(PathDepth, 3);
  ResetProgramState();
}

}  // namespace
