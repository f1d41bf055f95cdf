// The start script with a stand-in program: the launch file's command lines
// run one by one in one shell whatever they hold, the program folder is found
// from a relative script path, and the station name is cleaned as the program
// would clean it.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include "support/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// Run n of the stand-in copies the file L<n> to $STUB_NAME (LOCAL.BAT) and
// ends with status 0; when there is no such file it ends with status 1.
// With STUB_AWAY set, the folder is then renamed away for 2 seconds.
const char StubProgram[] =
    "#!/bin/sh\n"
    "n=$(($(cat RUNS 2>/dev/null || echo 0) + 1)); echo $n >RUNS\n"
    "[ -f L$n ] || exit 1\n"
    "cp L$n \"${STUB_NAME:-LOCAL.BAT}\"\n"
    "[ -z \"$STUB_AWAY\" ] && exit 0\n"
    "here=$(pwd); mv \"$here\" \"$here.away\"; (sleep 2; mv \"$here.away\" \"$here\") >/dev/null 2>&1 &\n";

const std::string Rems = CrLf({"REM A", "REM 1", "REM 0"});
const std::string Back = CrLf({"C:", "CD C:\\", "MENU.BAT"});

class StartScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_.Path() + "/st");
    fs::copy_file(fs::path(__FILE__).parent_path() / "../../station/menu.sh",
                  folder_.Path() + "/st/menu.sh");
    folder_.Write("st/quinmox", StubProgram);
    fs::permissions(folder_.Path() + "/st/quinmox", fs::perms::owner_all);
  }

  // Runs st/menu.sh from the folder above the station, with these
  // environment settings and this standard input; the script's status.
  int Run(const std::string& env, const std::string& input = "") {
    folder_.Write("INPUT", input);
    std::string command = "cd '" + folder_.Path() + "' && env -u QUINMOX -u QMX_HOME -u CDPATH " +
                          env + " sh st/menu.sh <INPUT >OUT 2>&1; echo $? >STATUS";
    if (std::system(command.c_str()) != 0) return -1;
    return std::atoi(folder_.Read("STATUS").c_str());
  }

  std::string Station(const std::string& name) { return folder_.Read("st/" + name); }

  ProgramFolder folder_;
};

TEST_F(StartScriptTest, OddCommandLinesRunOneByOneInOneShell) {
  folder_.Write("st/L1", Rems + CrLf({
                                    "V='a b'",
                                    "echo \"[$V] \\$ 'x'\" >Q.TXT",
                                    "printf '%s\\n' 'back\\slash' >B.TXT",
                                    "echo \"open >BAD.TXT",
                                    "fi",
                                    "echo tail >T.TXT \\",
                                    "echo next >N.TXT",
                                    "mkdir sub",
                                    "cd sub",
                                    "false",
                                    "echo $? >../S.TXT",
                                    "",
                                    "read line; echo \"$line\" >../IN.TXT",
                                    "echo \"$# args\" >../ARGS.TXT",
                                }) + Back);
  EXPECT_EQ(Run("", "typed\n"), 1) << folder_.Read("OUT");
  EXPECT_EQ(Station("RUNS"), "2\n");   // the return lines started the menu again
  EXPECT_EQ(Station("Q.TXT"), "[a b] $ 'x'\n");
  EXPECT_EQ(Station("B.TXT"), "back\\slash\n");
  EXPECT_FALSE(fs::exists(folder_.Path() + "/st/BAD.TXT"));   // the open quote failed alone
  EXPECT_EQ(Station("T.TXT"), "tail \\\n");
  EXPECT_EQ(Station("N.TXT"), "next\n");
  EXPECT_EQ(Station("S.TXT"), "1\n");
  EXPECT_EQ(Station("IN.TXT"), "typed\n");
  EXPECT_EQ(Station("ARGS.TXT"), "0 args\n");
}

TEST_F(StartScriptTest, RelativeScriptPathIgnoresCdpath) {
  fs::create_directories(folder_.Path() + "/elsewhere/st");
  folder_.Write("st/L1", Rems + CrLf({"echo ok >OK.TXT"}) + Back);
  EXPECT_EQ(Run("CDPATH='" + folder_.Path() + "/elsewhere'"), 1) << folder_.Read("OUT");
  EXPECT_EQ(Station("OK.TXT"), "ok\n");
}

// The script never builds a path from the raw value: it cleans the whole of
// it, past the program's 127-character StationName (the program refuses
// such a value; a stand-in here does not).
TEST_F(StartScriptTest, LongStationNameCleanedWhole) {
  folder_.Write("st/L1", Rems + CrLf({"echo d >D.TXT"}));
  EXPECT_EQ(Run("QUINMOX='" + std::string(130, '.') + "desk' STUB_NAME=desk.bat"), 0)
      << folder_.Read("OUT");
  EXPECT_EQ(Station("D.TXT"), "d\n");
}

// A program folder that is not there yet at the start, or goes away between
// the program's end and the reading of the launch file, is waited for (the
// seconds on the terminal) and the station goes on; one that does not come
// back within QUINMOX_FOLDER_WAIT seconds ends the script as before.
TEST_F(StartScriptTest, FolderAwayForAWhileIsWaitedFor) {
  folder_.Write("st/L1", Rems + CrLf({"echo ran >../RAN.TXT"}) + Back);
  EXPECT_EQ(Run("STUB_AWAY=1"), 1) << folder_.Read("OUT");
  EXPECT_EQ(folder_.Read("RAN.TXT"), "ran\n");
  EXPECT_EQ(Station("RUNS"), "2\n");
  EXPECT_NE(folder_.Read("OUT").find("menu.sh: Waiting for the program folder"), std::string::npos);

  fs::create_directory(folder_.Path() + "/later");
  fs::copy_file(folder_.Path() + "/st/quinmox", folder_.Path() + "/later/quinmox");
  fs::rename(folder_.Path() + "/later", folder_.Path() + "/prepared");
  std::string later = folder_.Path() + "/later";
  std::string comes = "(sleep 2; mv '" + folder_.Path() + "/prepared' '" + later + "') & ";
  std::string command = comes + "cd '" + folder_.Path() + "' && env -u QUINMOX QMX_HOME='" + later +
                        "' sh st/menu.sh </dev/null >OUT 2>&1; echo $? >STATUS; wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(folder_.Read("STATUS"), "1\n") << folder_.Read("OUT");   // the stand-in ran there
  EXPECT_EQ(folder_.Read("later/RUNS"), "1\n");

  EXPECT_EQ(Run("QUINMOX_FOLDER_WAIT=1 QMX_HOME='" + folder_.Path() + "/never'"), 2);
  EXPECT_NE(folder_.Read("OUT").find("menu.sh: no program folder"), std::string::npos) << folder_.Read("OUT");
}

}  // namespace
