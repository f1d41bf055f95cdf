// The -M value checked whole at start-up, the folder named when a run-mode
// menu file is missing, and the editor's notice for a menu file not made yet.
#include <gtest/gtest.h>
#include <filesystem>
#include "support/program_fixture.h"
#include "shell/startup.h"

namespace {

class MenuSwitchTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }
  ProgramFolder folder_;
};

std::string Refusal(const std::string& shown) {
  return "QUINMOX: Menu file \"" + shown + "\" is not a plain file name: name it without a folder\n";
}

// Refused before anything is read or written, in run mode and in edit mode,
// with the whole value shown.
TEST_F(MenuSwitchTest, FolderDriveOrBadCharacterRefusedInBothModes) {
  folder_.Write("LOCAL.MNU", "not read");
  const std::pair<const char*, const char*> cases[] = {
      {"-Mdemo/LOCAL.MNU", "demo/LOCAL.MNU"},
      {"-MC:\\APPS\\X.MNU", "C:\\APPS\\X.MNU"},
      {"-M..", ".."},
      {"-MA\x1b[2J.MNU", "A\u2190[2J.MNU"},   // controls shown as their glyphs
      {"-M" "abcdefghijkl/x", "abcdefghijkl/x"},   // the part past 12 counts too
      {"-MA.B.MNU", "A.B.MNU"},
      {"-MCON.MNU", "CON.MNU"},
  };
  for (const auto& [arg, shown] : cases) {
    for (bool runMode : {true, false}) {
      SCOPED_TRACE(std::string(arg) + (runMode ? " run mode" : " edit mode"));
      BootFolder(folder_);
      std::vector<std::string> args = {arg};
      if (runMode) args.push_back("-NOEDIT");
      EXPECT_EQ(RunQuinmox(args), 2);
      EXPECT_EQ(ScriptStdout(), Refusal(shown));
      EXPECT_EQ(folder_.Names(), std::vector<std::string>{"LOCAL.MNU"});
    }
  }
}

// Only the -M that counts is checked; an empty one keeps its old meaning.
TEST_F(MenuSwitchTest, LaterValueAndEmptyValue) {
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-Mdemo/X.MNU", "-MNEW.MNU"}), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "NEW.MNU");
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-M"}), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "");
  EXPECT_EQ(ScreenRow(25), std::string(80, ' '));   // no notice for a name that is not there
}

TEST_F(MenuSwitchTest, MissingMenuNamesTheFolderOnStandardError) {
  std::filesystem::create_directories(folder_.Path() + "/APPS/MENU");
  ResetProgramState();
  BootFolder(folder_);
  EXPECT_EQ(ScriptRun(QuinmoxMain, {"C:\\APPS\\MENU\\QUINMOX.EXE", "-NOEDIT", "-MOFFICE.MNU"}), 2);
  EXPECT_EQ(ScriptStdout(), "QUINMOX: Unable to open menu file OFFICE.MNU\n");
  EXPECT_EQ(ScriptStderr(), "QUINMOX: looked in the program folder " + folder_.Path() + "/APPS/MENU\n");
}

std::string Centred(const std::string& text) {
  size_t left = (80 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

TEST_F(MenuSwitchTest, EditorSaysWhenTheMenuFileIsNew) {
  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox({"-Mnew.mnu"}), ScriptEnded);
  EXPECT_EQ(ScreenRow(25), Centred("New menu file new.mnu"));
  EXPECT_EQ(ScriptStderr(), "");

  BootFolder(folder_);
  EXPECT_EQ(RunQuinmox(), ScriptEnded);
  EXPECT_EQ(ScreenRow(25), Centred("New menu file LOCAL.MNU"));
}

}  // namespace
