// The launch batch file: its bytes for the usual items and switches, and the
// failure path that leaves the old file alone and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include "support/faulty_files.h"
#include "support/program_fixture.h"
#include "shell/cycle_services.h"

namespace {

// One launch and the exact bytes it must leave. The table fills the fields by position, so their
// order here must match the rows. The switch and the start batch name go into the program's
// globals, the path, index and lines go through Write, and Expected is compared with the file read
// back.
struct BatchCase {
  const char* Label;
  const char* Path;          // MenuPath
  int Index;                 // SavedIndex
  std::vector<std::string> Lines;
  bool NoReturnSwitch;
  const char* StartBatch;
  std::string Expected;
};

// The launch writer takes its names and switches from globals, so each test starts from the values
// set here and may change them freely; TearDown resets them for the next test.
class LaunchBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BootFolder(folder_);
    strcpy(StationFileName, "LOCAL.BAT");
    strcpy(HomeDir, "C:\\APPS\\MENU");
    HomeDrive = 2;
    strcpy(StartBatchName, "MENU.BAT");
  }
  void TearDown() override { ResetProgramState(); }

  // Stands in for a choice made in the menu: sets the path and index globals, then writes the file
  // for a throwaway item with these lines. Returns the writer's result, 0 for success and -1 for
  // failure.
  int Write(const char* path, int index, const std::vector<std::string>& lines) {
    // The table test calls this many times; strcpy alone would leave the tail of a longer earlier
    // path behind the new end.
    memset(MenuPath, 0, sizeof MenuPath);
    strcpy(MenuPath, path);
    // One character of the path stands for one submenu level: "BA" gives depth 2, the second REM
    // line.
    PathDepth = int16_t(strlen(path));
    SavedIndex = int16_t(index);
    CommandItem* item = NewItem("Item", lines);
    int result = WriteLaunchBatch(item);
    delete item;
    return result;
  }

  ProgramFolder folder_;
};

// The way back to the menu with the names from SetUp. Tests that change the home folder or the
// start batch spell these lines out instead.
const std::string Back = CrLf({"C:", "CD C:\\APPS\\MENU", "MENU.BAT"});

TEST_F(LaunchBatchTest, WritesTheFileByteForByte) {
  // Each file holds the path, depth and index as REM lines, then the item's lines, then the way
  // back. Only a first line that is exactly !exit, in lower case and with no blank after it, is
  // dropped and takes the way back with it.
  const BatchCase cases[] = {
      {"root item", "", 2, {"DIR", "PAUSE"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 2", "DIR", "PAUSE"}) + Back},
      {"two submenus deep", "BA", 2, {"DIR", "PAUSE"}, false, "MENU.BAT",
       CrLf({"REM BA", "REM 2", "REM 2", "DIR", "PAUSE"}) + Back},
      {"-NORETURN", "", 2, {"DIR", "PAUSE"}, true, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 2", "DIR", "PAUSE"})},
      {"!exit", "C", 0, {"!exit", "CD \\GAMES", "PLAY"}, false, "MENU.BAT",
       CrLf({"REM C", "REM 1", "REM 0", "CD \\GAMES", "PLAY"})},
      {"!EXIT upper case", "", 1, {"!EXIT", "PLAY"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 1", "!EXIT", "PLAY"}) + Back},
      {"!exit and a blank", "", 1, {"!exit ", "PLAY"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 1", "!exit ", "PLAY"}) + Back},
      {"!exit not first", "", 1, {"PLAY", "!exit"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 1", "PLAY", "!exit"}) + Back},
      {"!dead is written like any line", "", 0, {"!dead"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 0", "!dead"}) + Back},
      {"no command lines", "", 3, {}, false, "MENU.BAT", CrLf({"REM ", "REM 0", "REM 3"}) + Back},
      {"-BSTART.BAT", "", 0, {"DIR"}, false, "START.BAT",
       CrLf({"REM ", "REM 0", "REM 0", "DIR", "C:", "CD C:\\APPS\\MENU", "START.BAT"})},
      {"empty lines kept", "", 0, {"", "X"}, false, "MENU.BAT",
       CrLf({"REM ", "REM 0", "REM 0", "", "X"}) + Back},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.Label);
    NoReturn = c.NoReturnSwitch;
    strcpy(StartBatchName, c.StartBatch);
    // Older contents of another length show that the file is replaced, not appended to or partly
    // overwritten.
    folder_.Write("LOCAL.BAT", "an older launch file\r\n");
    ASSERT_EQ(Write(c.Path, c.Index, c.Lines), 0);
    EXPECT_EQ(folder_.Read("LOCAL.BAT"), c.Expected);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"LOCAL.BAT"});
  }
}

TEST_F(LaunchBatchTest, ProgramInTheRootDirectory) {
  strcpy(HomeDir, "C:\\");
  strcpy(StationFileName, "OFFICE.BAT");
  ASSERT_EQ(Write("", 0, {"X"}), 0);
  EXPECT_EQ(folder_.Read("OFFICE.BAT"),
            CrLf({"REM ", "REM 0", "REM 0", "X", "C:", "CD C:\\", "MENU.BAT"}));
}

TEST_F(LaunchBatchTest, TheLongestPathFitsItsLine) {
  // With its closing zero the path takes 1024 bytes of MenuPath, and its REM line is 4 + 1023 =
  // 1027 characters before the line end.
  std::string path(1023, 'P');
  ASSERT_EQ(Write(path.c_str(), 15, {"X"}), 0);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"),
            CrLf({"REM " + path, "REM 1023", "REM 15", "X"}) + Back);
}

// Names another user may have planted: at the launch file's former fixed
// temporary name, or at the launch file's own name. None is written
// through, none stops the launch, and no temporary file is left.
TEST_F(LaunchBatchTest, PlantedNamesAndLinksChangeNothing) {
  namespace fs = std::filesystem;
  ProgramFolder outside;
  outside.Write("OUT.MNU", "outside");
  // Target: "" a folder, else where the link leads.
  struct Plant { const char* Label; const char* Name; std::string Target; };
  const Plant plants[] = {
      {"temporary name, a link to another menu", "LOCAL.$$L", "OTHER.MNU"},
      {"temporary name, a folder", "LOCAL.$$L", ""},
      {"launch file, a link to another menu", "LOCAL.BAT", "OTHER.MNU"},
      {"launch file, a link out of the folder", "LOCAL.BAT", outside.Path() + "/OUT.MNU"},
      {"launch file, a link to nowhere", "LOCAL.BAT", "NOWHERE.MNU"},
  };
  const std::string expected = CrLf({"REM ", "REM 0", "REM 0", "X"}) + Back;
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.Label);
    // A fresh folder for each plant, so that nothing left by one case can affect the next;
    // BootFolder turns the program from the fixture's folder to this one.
    ProgramFolder each;
    BootFolder(each);
    each.Write("OTHER.MNU", "other");
    std::string planted = each.Path() + "/" + p.Name;
    if (p.Target.empty()) fs::create_directory(planted);
    else fs::create_symlink(p.Target, planted);
    ASSERT_EQ(Write("", 0, {"X"}), 0);
    // Reading follows links, so the contents alone would not show whether the link was replaced or
    // written through.
    EXPECT_FALSE(fs::is_symlink(each.Path() + "/LOCAL.BAT"));
    EXPECT_EQ(each.Read("LOCAL.BAT"), expected);
    EXPECT_EQ(each.Read("OTHER.MNU"), "other");
    EXPECT_EQ(outside.Read("OUT.MNU"), "outside");
    std::vector<std::string> names = {"LOCAL.BAT", "OTHER.MNU"};
    // A plant at the temporary name must still be there. It goes in front because the expected
    // names are in sorted order and $ sorts before B.
    if (strcmp(p.Name, "LOCAL.BAT") != 0) names.insert(names.begin(), p.Name);
    EXPECT_EQ(each.Names(), names);
  }
}

// A folder in the launch file's place makes the rename fail: the folder
// stays as it was and no temporary file is left.
TEST_F(LaunchBatchTest, FailureLeavesTheFolderAndNoTemporary) {
  namespace fs = std::filesystem;
  fs::create_directory(folder_.Path() + "/LOCAL.BAT");
  folder_.Write("LOCAL.BAT/KEEP", "k");
  EXPECT_EQ(Write("", 0, {"X"}), -1);
  EXPECT_EQ(folder_.Read("LOCAL.BAT/KEEP"), "k");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"LOCAL.BAT"});
}

// In a folder others can write, a launch file left at the name is replaced
// by one of the program's own renamed over it: a rename that fails names its
// own cause, not the taken name's that sent the launch that way.
TEST_F(LaunchBatchTest, AFailedRenameNamesItsOwnCause) {
  namespace fs = std::filesystem;
  fs::permissions(folder_.Path(), fs::perms::group_write, fs::perm_options::add);
  folder_.Write("LOCAL.BAT", "old\r\n");
  FaultArm(FileCall::Rename, 1, ENOSPC);
  int result = Write("", 0, {"X"});
  FaultsOff();
  EXPECT_EQ(result, -1);
  char why[160];
  DescribeLaunchFailure(why, sizeof why);
  EXPECT_STREQ(why, "Unable to write the launch batch file LOCAL.BAT: the disk is full");
  EXPECT_EQ(folder_.Read("LOCAL.BAT"), "old\r\n");
}

// Whatever the umask (a shared folder's 002), nobody but the station's user
// may change the file between its writing and the start script's running it.
TEST_F(LaunchBatchTest, OnlyItsOwnerMayWriteIt) {
  namespace fs = std::filesystem;
  // With no bits masked, the owner-only mode checked below has to come from the writer itself.
  mode_t saved = umask(0);
  int result = Write("", 0, {"X"});
  // Put back before the assertion, which would otherwise leave the whole test process with an open
  // umask on failure.
  umask(saved);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(fs::status(folder_.Path() + "/LOCAL.BAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LaunchBatchTest, ReadOnlyFolder) {
  namespace fs = std::filesystem;
  folder_.Write("LOCAL.BAT", "old\r\n");
  // Without the write permission, files here can still be listed and opened, but none can be
  // created or renamed.
  fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  FILE* probe = fopen((folder_.Path() + "/PROBE").c_str(), "wb");
  if (probe) {   // the superuser writes anyway
    fclose(probe);
    fs::remove(folder_.Path() + "/PROBE");
    fs::permissions(folder_.Path(), fs::perms::owner_all);
    GTEST_SKIP() << "a read-only folder is writable for this user";
  }
  EXPECT_EQ(Write("", 0, {"X"}), -1);
  // Write permission comes back before the checks, so the folder can be cleared away whatever they
  // find.
  fs::permissions(folder_.Path(), fs::perms::owner_all);
  EXPECT_EQ(folder_.Read("LOCAL.BAT"), "old\r\n");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"LOCAL.BAT"});
}

}  // namespace
