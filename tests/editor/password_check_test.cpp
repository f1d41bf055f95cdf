// The password prompt of run mode: the panel, the comparison, Escape, and
// the screen band given back.
#include "editor/password_check.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "support/desktop_support.h"
#include "navigator/desktop.h"
#include "support/program_fixture.h"
#include "tui/keyboard.h"
#include "tui/screen_output.h"

namespace {

const char Prompt[] =
    "Input the password to gain access to the selected item, press ESCAPE to cancel";

// Something in every cell of the band the prompt covers.
void DrawBusyScreen() {
  // Rows 10 to 15 take in the panel (rows 11 to 13), its shadow (row 14) and an untouched row on
  // either side. The attribute 0x30 + row runs from 0x3A to 0x3F, so a row put back in the wrong
  // place shows by its colour too.
  DrawDesktop();
  for (int16_t row = 10; row <= 15; ++row) {
    PutString(1, row, 0, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-./:;<=>?",
              static_cast<int16_t>(0x30 + row));
  }
  ShowStatus("Runs the tools");
}

class PasswordCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptActions();
    BootFolder(folder);
  }

  // Asks for the password of an entry holding `stored`, once per element of
  // `results`, over a busy screen.
  void Ask(const char* stored, std::vector<int16_t>* results, int times = 1) {
    std::unique_ptr<CommandItem> entry(NewItem("Tools", {}, "", stored));
    // Both captures run inside the machine, the first before any prompt and the second after the
    // last, so a test with two prompts compares the state after both. A failed ASSERT here leaves
    // Ask alone; the calling test runs on, perhaps with fewer results than it asked for.
    ASSERT_EQ(0, RunOnMachine([&] {
      DrawBusyScreen();
      before = CaptureScreen();
      for (int i = 0; i < times; ++i) results->push_back(CheckEntryPassword(entry.get()));
      after = CaptureScreen();
    }));
  }

  ProgramFolder folder;
  ScreenImage before{}, after{};
};

TEST_F(PasswordCheckTest, EntryWithoutPasswordOpensAtOnce) {
  ScriptKey('z');   // must not be read
  std::vector<int16_t> results;
  Ask("", &results);
  EXPECT_EQ(std::vector<int16_t>{0}, results);
  EXPECT_TRUE(before == after) << DescribeDifference(before, after);
  // The z is still queued, which proves that an empty stored password returns 0 without touching
  // the keyboard.
  EXPECT_EQ(1, ScriptPendingItems());
}

TEST_F(PasswordCheckTest, ComparesWholeTextsFoldingOnlyAsciiLetters) {
  struct Case {
    const char* stored;
    const char* typed;
    bool opens;
  } cases[] = {
      {"Secret", "Secret", true},
      {"Secret", "sEcReT", true},
      {"secret", "SECRET", true},
      {"Secret", "Secret ", false},    // a blank added at the end
      {"Secret", "Secre", false},      // last character missing
      {"Secret", "Secrets", false},
      {"Secret", "", false},
      {"a{b", "A[B", false},           // [ and { differ by the case bit only
      {"x@", "X`", false},
      {"\x82t\x82", "\x90t\x90", false},   // e-acute against E-acute: exact
      {"\x82t\x82", "\x82T\x82", true},
      {"\x84", "\x8E", false},             // a-umlaut against A-umlaut
      {"12 34", "12 34", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
    // A fresh boot for each row of the table, before its keys are queued.
    BootFolder(folder);
    ScriptText(c.typed);
    ScriptKey(KeyEnter);
    std::vector<int16_t> results;
    Ask(c.stored, &results);
    ASSERT_EQ(1u, results.size());
    if (c.opens) {
      EXPECT_EQ(0, results[0]);
    } else {
      // The check has three outcomes: 0 opens, -1 is Escape, and a wrong text must give some other
      // value. Testing for "not 0" alone would let a mismatch pass as Escape.
      EXPECT_NE(0, results[0]);
      EXPECT_NE(-1, results[0]) << "-1 means Escape";
    }
  }
}

TEST_F(PasswordCheckTest, PanelCellByCell) {
  ScreenImage during{};
  ScriptText("ab");
  // Queued between the two letters and Enter, so the picture is taken while the prompt is open
  // with two characters typed.
  ScriptDo([&] { during = CaptureScreen(); });
  ScriptKey(KeyEnter);
  std::vector<int16_t> results;
  Ask("Secret", &results);

  // The expected screen starts as a copy of the busy one and gets just the cells the prompt
  // changes, so a stray write anywhere else also fails the comparison.
  ScreenImage want = before;
  auto set = [&](int column, int row, int ch, int attr) {
    // Two bytes per cell, character first and colour second, with columns and rows counted from 1.
    // Column 16 of row 11 is (10 * 80 + 15) * 2 = byte 1630. A negative ch leaves the character as
    // it was.
    int i = ((row - 1) * 80 + column - 1) * 2;
    if (ch >= 0) want.Bytes[i] = static_cast<uint8_t>(ch);
    want.Bytes[i + 1] = static_cast<uint8_t>(attr);
  };
  // The panel spans columns 15 to 65: this loop fills the inside of its three rows, and the calls
  // after it set the corners and sides.
  for (int c = 16; c <= 64; ++c) {
    set(c, 11, 0xC4, 0x4F);
    set(c, 12, ' ', 0x4F);
    set(c, 13, 0xC4, 0x4F);
  }
  set(15, 11, 0xDA, 0x4F);
  set(65, 11, 0xBF, 0x4F);
  set(15, 12, 0xB3, 0x4F);
  set(65, 12, 0xB3, 0x4F);
  set(15, 13, 0xC0, 0x4F);
  set(65, 13, 0xD9, 0x4F);
  // The typed letters show as stars. The label takes columns 17 to 27 of row 12, so the two stars
  // stand in columns 28 and 29.
  std::string field = "Password = **";
  for (size_t k = 0; k < field.size(); ++k) set(17 + static_cast<int>(k), 12, field[k], 0x4F);
  // The shadow is the panel moved two columns right and one row down, hence columns 17 to 67 of
  // row 14 here and columns 66 and 67 of rows 12 to 14 below.
  for (int c = 17; c <= 67; ++c) set(c, 14, -1, 0x08);   // shadow: colour only
  for (int r = 12; r <= 14; ++r) {
    set(66, r, -1, 0x08);
    set(67, r, -1, 0x08);
  }
  // The prompt has 78 characters; with a blank on each side it fills the 80 columns of row 25
  // exactly, which the index c - 1 relies on.
  std::string status = " " + std::string(Prompt) + " ";
  for (int c = 1; c <= 80; ++c) set(c, 25, status[c - 1], 0x1F);
  EXPECT_TRUE(want == during) << DescribeDifference(want, during);

  // Afterwards the band is back; only the message line keeps the prompt text.
  ScreenImage back = before;
  for (int c = 1; c <= 80; ++c) back.Bytes[(24 * 80 + c - 1) * 2] = status[c - 1];
  for (int c = 1; c <= 80; ++c) back.Bytes[(24 * 80 + c - 1) * 2 + 1] = 0x1F;
  EXPECT_TRUE(back == after) << DescribeDifference(back, after);
  EXPECT_FALSE(ScreenCursor().Visible);
}

TEST_F(PasswordCheckTest, EscapeLeavesNoTrace) {
  ScriptText("Secr");
  ScriptKey(KeyEsc);
  // The second prompt gets Enter alone. The stored text is "Secr", so letters surviving from the
  // cancelled prompt would match it and return 0.
  ScriptKey(KeyEnter);   // the next prompt holds nothing of the text typed before
  std::vector<int16_t> results;
  Ask("Secr", &results, 2);
  EXPECT_EQ(-1, results[0]);
  EXPECT_NE(0, results[1]);
  // Just the rows of the panel and its shadow are compared, because the message line in row 25
  // keeps the prompt text after the prompt closes.
  for (int row = 11; row <= 14; ++row) {
    for (int c = 1; c <= 80; ++c) {
      int i = ((row - 1) * 80 + c - 1) * 2;
      ASSERT_EQ(before.Bytes[i], after.Bytes[i]) << c << "," << row;
      ASSERT_EQ(before.Bytes[i + 1], after.Bytes[i + 1]) << c << "," << row;
    }
  }
}

TEST_F(PasswordCheckTest, EachPromptStartsFromAnEmptyBuffer) {
  // Left over from the first prompt, "Xecret" would turn the second "S" into
  // the stored text.
  ScriptText("Xecret");
  ScriptKey(KeyEnter);
  ScriptText("S");
  ScriptKey(KeyEnter);
  std::vector<int16_t> results;
  Ask("Secret", &results, 2);
  EXPECT_NE(0, results[0]);
  EXPECT_NE(0, results[1]);
}

// ---- In the running program -------------------------------------------------

Menu* ProtectedStation() {
  Menu* root = NewMenu("", "MAIN MENU");
  // The last argument is the password: "Key" guards the submenu and "Play" the command. "The tool
  // box" is the info text that the message line shows while the bar is on Tools.
  Menu* tools = NewMenu("Tools", "TOOLS", "The tool box", "Key");
  tools->AddCommand(NewItem("Hammer", {"echo hammer"}, "Hits nails"));
  root->AddSubmenu(tools);
  root->AddCommand(NewItem("Games", {"echo games"}, "Plays a game", "Play"));
  return root;
}

bool ScreenShows(const std::string& text) {
  // Looks within one row at a time, so a text that runs over a row end is not found.
  for (int row = 1; row <= 25; ++row) {
    if (ScreenRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(PasswordCheckTest, RunModeAsksBeforeOpeningAndLaunching) {
  struct Case {
    const char* typed;
    bool opens;
  } cases[] = {{"kEY", true}, {"Ke", false}, {"Key ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    BootFolder(folder);
    WriteMenuFile(folder, "LOCAL.MNU", ProtectedStation());
    bool prompted = false, opened = false;
    std::string status;
    ScriptWait(0.5);
    ScriptKey(KeyEnter);
    // Columns 17 to 27 of row 12 hold the label of the panel, so this is true while the prompt
    // stands open.
    ScriptDo([&] { prompted = ScreenText(12, 17, 27) == "Password = "; });
    ScriptText(c.typed);
    ScriptKey(KeyEnter);
    ScriptWait(0.5);
    ScriptDo([&] {
      opened = ScreenShows("Hammer");
      status = ScreenRow(25);
    });
    // The script runs out while the program is still in a menu, hence ScriptEnded and not 0.
    EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
    EXPECT_TRUE(prompted);
    EXPECT_EQ(c.opens, opened);
    if (!c.opens) {
      // After a refused password the menu is active again, and its info text has replaced the
      // prompt in row 25.
      EXPECT_NE(std::string::npos, status.find("The tool box"));
    }
  }
}

TEST_F(PasswordCheckTest, ClickAsksLikeEnterAndEditModeDoesNotAsk) {
  WriteMenuFile(folder, "LOCAL.MNU", ProtectedStation());
  BootFolder(folder, true);
  bool prompted = false;
  ScriptWait(0.5);
  ScriptClick(3, 8);   // Games, the second entry
  ScriptDo([&] { prompted = ScreenText(12, 17, 27) == "Password = "; });
  ScriptText("play");
  ScriptKey(KeyEnter);
  // Here the password is right and the entry is a command, so the program ends by itself with 0
  // and leaves the command in LOCAL.BAT.
  EXPECT_EQ(0, RunQuinmox({"-NOEDIT"}));
  EXPECT_TRUE(prompted);
  EXPECT_NE(std::string::npos, folder.Read("LOCAL.BAT").find("echo games"));

  BootFolder(folder);
  // asked starts as true so that the test also fails if the queued probe never runs.
  bool opened = false, asked = true;
  ScriptWait(0.5);
  ScriptKey(KeyEnter);
  ScriptWait(0.2);
  ScriptDo([&] {
    opened = ScreenShows("Hammer");
    asked = ScreenShows("Password = ");
  });
  // Without -NOEDIT the same Enter on the same protected submenu opens it with no prompt.
  EXPECT_EQ(ScriptEnded, RunQuinmox());
  EXPECT_TRUE(opened);
  EXPECT_FALSE(asked);
}

}  // namespace
