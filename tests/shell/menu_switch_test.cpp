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

const char InFolder[] = "is not a plain file name: name it without a folder";
const char NotDos[] = "is not a DOS file name";

std::string Refusal(const std::string& shown, const char* why) {
  return "QUINMOX: Menu file \"" + shown + "\" " + why + "\n";
}

// Refused before anything is read or written, in run mode and in edit mode,
// with the whole value shown and what is wrong with it.
TEST_F(MenuSwitchTest, FolderDriveOrBadCharacterRefusedInBothModes) {
  folder_.Write("LOCAL.MNU", "not read");
  struct Case { const char* arg; const char* shown; const char* why; };
  const Case cases[] = {
      {"-Mdemo/LOCAL.MNU", "demo/LOCAL.MNU", InFolder},
      {"-MC:\\APPS\\X.MNU", "C:\\APPS\\X.MNU", InFolder},
      {"-M..", "..", NotDos},
      {"-MA\x1b[2J.MNU", "A\u2190[2J.MNU", "holds a character a file name cannot hold"},   // controls shown as their glyphs
      {"-M" "abcdefghijkl/x", "abcdefghijkl/x", InFolder},   // the part past 12 counts too
      {"-MA.B.MNU", "A.B.MNU", NotDos},
      {"-MCON.MNU", "CON.MNU", "is the name of a DOS device"},
  };
  for (const auto& [arg, shown, why] : cases) {
    for (bool runMode : {true, false}) {
      SCOPED_TRACE(std::string(arg) + (runMode ? " run mode" : " edit mode"));
      BootFolder(folder_);
      std::vector<std::string> args = {arg};
      if (runMode) args.push_back("-NOEDIT");
      EXPECT_EQ(RunQuinmox(args), 2);
      EXPECT_EQ(ScriptStdout(), Refusal(shown, why));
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

// Only a name with nothing there is a new menu file; whatever else is there
// is said, and F10 then saves nothing over it.
TEST_F(MenuSwitchTest, EditorSaysWhatStandsAtTheMenuFileName) {
  ProgramFolder outside;
  outside.Write("OUT.MNU", "outside");
  const std::string folder = "LOCAL.MNU is a folder";
  const std::string link = "LOCAL.MNU is a link out of the program folder or to nowhere";
  const std::pair<std::string, std::string> cases[] = {
      {"", folder}, {outside.Path() + "/OUT.MNU", link}, {"NOWHERE.MNU", link}, {"/dev/null", link}};
  for (const auto& [target, what] : cases) {
    ProgramFolder each;
    std::string path = each.Path() + "/LOCAL.MNU";
    if (target.empty()) std::filesystem::create_directory(path);
    else std::filesystem::create_symlink(target, path);
    BootFolder(each);
    static std::string notice;
    notice = Centred(what + " (F10 will not save)");
    ScriptCall([](void*) { EXPECT_EQ(ScreenRow(25), notice); }, nullptr);
    ScriptKey(1068);   // F10
    EXPECT_EQ(RunQuinmox(), ScriptEnded) << target;
    EXPECT_EQ(ScreenRow(25), Centred("Not saved: " + what)) << target;
    EXPECT_EQ(each.Names(), std::vector<std::string>{"LOCAL.MNU"}) << target;
  }
  EXPECT_EQ(outside.Read("OUT.MNU"), "outside");
}

}  // namespace
