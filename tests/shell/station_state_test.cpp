// The station state file read back at a run-mode start, damaged files
// included, and the path primitives that keep MenuPath in bounds.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "support/program_fixture.h"
#include "shell/station_state.h"

namespace {

// Feeds hand-written and corpus files to ReadStationState and compares the path, depth and index
// it leaves in the program's globals. Those globals outlive a test, so the fixture resets them on
// both sides and the loops reset them before each input. ExpectSoundState applies whatever a file
// contained, but not when there was none. The last test drives the path functions directly,
// without a file.
class StationStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BootFolder(folder_);
    // ReadStationState is called here without the start-up that derives this name from the station
    // name.
    strcpy(StationFileName, "LOCAL.BAT");
  }
  void TearDown() override { ResetProgramState(); }

  // The invariants every input must leave: the path within its letters and
  // the buffer, zero beyond, and the file gone.
  void ExpectSoundState() {
    // The bounded length keeps a path without its terminating zero from being read past the
    // buffer; the next check then fails.
    size_t letters = strnlen(MenuPath, MenuPathSize);
    ASSERT_LT(letters, size_t(MenuPathSize));
    EXPECT_GE(PathDepth, 0);
    EXPECT_EQ(size_t(PathDepth), letters);
    for (int i = PathDepth; i < MenuPathSize; ++i) ASSERT_EQ(MenuPath[i], 0) << i;
    // An empty path read from a file still gives ReplayLastMenu; ReplayNone is what a start
    // without a file leaves.
    EXPECT_EQ(ReplayState, PathDepth == 0 ? ReplayLastMenu : ReplayOpening);
    EXPECT_FALSE(folder_.Exists("LOCAL.BAT"));
  }

  ProgramFolder folder_;
};

// The case passes an explicit length, since a plain C string would stop at the NUL.
const char NulPath[] = "REM B\0A\r\nREM 2\r\nREM 1\r\n";

struct StateCase {
  const char* Label;
  std::string File;
  std::string Path;
  int Depth, Index;
};

TEST_F(StationStateTest, ReadsPathDepthAndIndex) {
  const std::string a1023(1023, 'A');
  const StateCase cases[] = {
      {"launch from the root", CrLf({"REM ", "REM 0", "REM 2", "DIR", "C:"}), "", 0, 2},
      {"two submenus deep", CrLf({"REM BA", "REM 2", "REM 3"}), "BA", 2, 3},
      {"lower-case rem", CrLf({"rem BA", "rem 2", "rem 3"}), "BA", 2, 3},
      {"depth above the letters", CrLf({"REM BA", "REM 7", "REM 1"}), "BA", 2, 1},
      {"depth below the letters", CrLf({"REM BAC", "REM 1", "REM 1"}), "B", 1, 1},
      {"negative depth", CrLf({"REM BA", "REM -3", "REM 1"}), "", 0, 1},
      {"huge depth", CrLf({"REM BA", "REM 99999999999999999999", "REM 1"}), "BA", 2, 1},
      {"huge index", CrLf({"REM ", "REM 0", "REM 99999999999"}), "", 0, 32767},
      {"negative index", CrLf({"REM ", "REM 0", "REM -5"}), "", 0, -5},
      {"letters outside A-P are kept for the replay", CrLf({"REM Zq", "REM 2", "REM 0"}), "Zq", 2, 0},
      {"empty file", "", "", 0, 0},
      {"only line 1: no depth, so no path", CrLf({"REM B"}), "", 0, 0},
      {"no CR LF at all", "REM BA", "", 0, 0},
      {"LF alone: each line loses a character", "REM BA\nREM 12\nREM 45\n", "B", 1, 4},
      {"short lines", CrLf({"RE", "R", ""}), "", 0, 0},
      {"line 1 shorter than its prefix: line 2 is still the depth",
       CrLf({"R", "REM 0", "REM 5"}), "", 0, 5},
      {"NUL inside the path", std::string(NulPath, sizeof NulPath - 1), "", 0, 1},
      {"longest path", CrLf({"REM " + a1023, "REM 1023", "REM 5"}), a1023, 1023, 5},
      {"over-long path cut, next lines still read",
       CrLf({"REM " + std::string(1100, 'B'), "REM 2000", "REM 4"}), std::string(1023, 'B'), 1023, 4},
      {"lines beyond any the program writes are not read: no depth, so no path",
       CrLf({"REM " + std::string(3000, 'B'), "REM 2000", "REM 4"}), "", 0, 0},
      {"over-long number line skipped whole",
       CrLf({"REM A", "REM 1" + std::string(500, ' '), "REM 6"}), "A", 1, 6},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.Label);
    ResetProgramState();
    strcpy(StationFileName, "LOCAL.BAT");
    folder_.Write("LOCAL.BAT", c.File);
    ReadStationState();
    EXPECT_EQ(std::string(MenuPath), c.Path);
    EXPECT_EQ(PathDepth, c.Depth);
    EXPECT_EQ(SavedIndex, c.Index);
    ExpectSoundState();
  }
}

TEST_F(StationStateTest, NoFileRestoresNothing) {
  ReadStationState();
  EXPECT_EQ(ReplayState, ReplayNone);
  EXPECT_EQ(PathDepth, 0);
  EXPECT_EQ(MenuPath[0], 0);
}

// The folder must end up empty, so the delete has to reach the lower-case spelling too.
TEST_F(StationStateTest, FileNameFoundWithoutRegardToCase) {
  folder_.Write("local.bat", CrLf({"REM C", "REM 1", "REM 2"}));
  ReadStationState();
  EXPECT_STREQ(MenuPath, "C");
  EXPECT_TRUE(folder_.Names().empty());
}

// Inputs that once broke the reader (and the fuzzer's finds) all keep the
// invariants.
TEST_F(StationStateTest, CorpusKeepsTheInvariants) {
  namespace fs = std::filesystem;
  fs::path corpus = fs::path(__FILE__).parent_path() / "corpus";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ResetProgramState();
    strcpy(StationFileName, "LOCAL.BAT");
    folder_.Write("LOCAL.BAT", bytes.str());
    ReadStationState();
    ExpectSoundState();
    ++seen;
  }
  // Without this an empty corpus folder would pass with nothing tested.
  EXPECT_GT(seen, 0) << "no corpus files in " << corpus;
}

TEST_F(StationStateTest, PathPrimitivesStayInBounds) {
  PushPath(1);
  PushPath(0);
  EXPECT_STREQ(MenuPath, "BA");
  EXPECT_EQ(PathDepth, 2);
  EXPECT_EQ(PathPos, 2);
  PathPos = 0;
  EXPECT_EQ(PeekPath(), 1);
  PathPos = 2;
  EXPECT_LT(PeekPath(), 0);   // beyond the letters
  PathPos = MenuPathSize;
  EXPECT_LT(PeekPath(), 0);   // beyond the buffer
  // PopPath moves PathPos back along with PathDepth, so the position returns to the end of the
  // letters first.
  PathPos = 2;
  EXPECT_EQ(PopPath(), 0);
  EXPECT_EQ(PopPath(), 1);
  EXPECT_EQ(MenuPath[0], 0);
  EXPECT_LT(PopPath(), 0);    // nothing to pop: nothing changes
  EXPECT_EQ(PathDepth, 0);
  EXPECT_EQ(PathPos, 0);

  // Pushes onto a full path are dropped. With 1024 bytes the last letter kept comes from i = 1022,
  // so the pop gives 1022 % 16 = 14; had later pushes overwritten it, i = 1099 would give 11.
  for (int i = 0; i < 1100; ++i) PushPath(int16_t(i % 16));
  EXPECT_EQ(PathDepth, MenuPathSize - 1);
  EXPECT_EQ(MenuPath[MenuPathSize - 1], 0);
  EXPECT_EQ(PopPath(), (MenuPathSize - 2) % 16);
}

}  // namespace
