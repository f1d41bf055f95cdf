// The command editor in the running editor: its screen and status line, the
// keys of its table on the item's lines, scrolling, Ctrl-Break, the clock
// and blanker while it waits, its help screen, and TrimLine.
#include "editor/command_editor.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "support/key_lists.h"
#include "support/navigator_support.h"
#include "support/screen_expect.h"
#include "tui/keyboard.h"
#include "tui/screen_output.h"

namespace {

using Lines = std::vector<std::string>;
// An attribute byte holds the background in its high four bits and the foreground in its low four,
// so 0x4F is bright white on red and 0x1F bright white on blue.
constexpr int Input = 0x4F, DeskText = 0x1F;

// Rebuilds the whole status line, so one comparison checks the position and the fixed text
// together. The formatted part is 77 characters while both numbers stay within three digits; the
// two blanks bring it to 79, the length of ScreenText(25, 1, 79).
std::string Status(int line, int column) {
  char text[96];
  // The blank after \xB3 also ends the hex escape; a C directly behind it would be read as another
  // hex digit.
  snprintf(text, sizeof text,
           " Line: %03d  Col: %03d \xB3 Command editor active.  F1 = Help    ESCAPE = Finished",
           line, column);
  return std::string(text) + "  ";   // padded to column 79
}

// The node must be a command item, as the cast is unchecked. The strings are copied, so the result
// can be compared after a later Load has replaced the tree.
Lines ItemLines(const MenuNode* node) {
  const CommandItem* item = static_cast<const CommandItem*>(node);
  Lines out;
  for (int i = 0; i < item->LineCount; ++i) out.push_back(item->Lines[i]);
  return out;
}

class CommandEditorTest : public ::testing::Test {
 protected:
  // Puts the item under test first, where the highlight starts, so Alt+E needs no cursor keys
  // before it. The second entry gives the menu more than the edited item.
  void Load(const Lines& lines) {
    Menu* root = Placed(ItemMenu("", {}), 30, 6);
    root->AddCommand(NewItem("Backup", lines, "Saves the files"));
    root->AddCommand(NewItem("Other", {"other"}));
    station.Load(root);
  }

  // Opens the editor on an item holding lines, types the keys, notes the
  // status line, closes with Escape; the item's lines afterwards.
  Lines Edit(const Lines& lines, const KeyList& keys) {
    // Each call starts from a freshly loaded tree, so table cases don't see each other's edits.
    Load(lines);
    ScriptKey(KeyAltE);
    QueueKeys(keys);
    // The status has to be read before Escape is played, because closing the editor takes its
    // status line away. The step is only queued here and runs inside station.Edit().
    ScriptDo([this] { status = ScreenText(25, 1, 79); });
    ScriptKey(KeyEsc);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    return ItemLines(RootMenu->Entries[0]);
  }

  Station station;
  std::string status;
};

// Compares whole screens, so a stray cell outside the editor fails as well as a wrong one inside
// it.
TEST_F(CommandEditorTest, ScreenCellByCellAndWhatEscapeGivesBack) {
  Load({"echo one", "dir"});
  ScreenImage before{}, during{}, after{};
  ScriptCursor cursor{};
  ScriptDo([&] { before = CaptureScreen(); });
  ScriptKey(KeyAltE);
  ScriptDo([&] {
    during = CaptureScreen();
    cursor = ScreenCursor();
  });
  ScriptKey(KeyEsc);
  ScriptDo([&] { after = CaptureScreen(); });
  EXPECT_EQ(station.Edit(), ScriptEnded);

  // Starting from the screen before Alt+E and painting just what the editor should change also
  // proves that rows 1 to 3 are untouched.
  ScreenImage want = before;
  SetFramedBox(want, 1, 4, 80, 24, Input);
  SetText(want, 2, 5, "echo one", Input);
  SetText(want, 2, 6, "dir", Input);
  SetText(want, 1, 25, Status(1, 1), DeskText);   // column 80 keeps its cell
  EXPECT_TRUE(want == during) << DescribeDifference(want, during);
  EXPECT_EQ(cursor.Column, 2);
  EXPECT_EQ(cursor.Row, 5);
  EXPECT_TRUE(cursor.Visible);
  EXPECT_EQ(cursor.End - cursor.Start, 1);   // underline
  // Escape must put back what the frame and the status line covered.
  EXPECT_TRUE(before == after) << DescribeDifference(before, after);
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{"echo one", "dir"}));
}

// Each case gives the starting lines, the keys, the lines left after Escape, and the position
// shown just before Escape. The two results differ by design: three typed blanks show column 4,
// yet the item ends up with no lines.
TEST_F(CommandEditorTest, KeysOnTheLines) {
  // A line holds 77 characters, so full leaves no room. Joining ten and seventy gives 80, of which
  // 77 stay: all of ten and 67 of the s characters.
  const std::string full(77, 'f'), ten = "0123456789", seventy(70, 's');
  // Positions count from 1, while the case names count columns from 0, so column 77 in a name is
  // 78 here. In "typing past the end", abcde leaves the cursor at 6, three Rights move it to 9,
  // and z lands there behind three blanks and moves it to 10. In "delete at column 77", the joined
  // text has no room at all, so "next" is lost and "after" moves up.
  struct Case { const char* what; Lines lines; KeyList keys; Lines want; int line, col; } cases[] = {
      {"no lines: escape at once", {}, {}, {}, 1, 1},
      {"empty line between", {}, Typed("a") + KeyList{KeyDown, KeyDown, KeyHome} + Typed("c"), {"a", "c"}, 3, 2},
      {"blanks only are dropped", {}, Typed("   "), {}, 1, 4},
      {"right stops at 78", {}, Repeat(KeyRight, 80) + Typed("x"), {}, 1, 78},
      {"a full line is overwritten", {full}, {KeyRight, KeyRight, 'x'},
       {"ff" + std::string("x") + std::string(74, 'f')}, 1, 4},
      {"typing past the end", {}, Typed("abcde") + Repeat(KeyRight, 3) + Typed("z"), {"abcde   z"}, 1, 10},
      {"a blank at the end, then more", {}, Typed("ab c"), {"ab c"}, 1, 5},
      {"tab goes in as it is", {}, Typed("a\tb"), {"a\tb"}, 1, 4},
      {"unlisted extended keys type nothing", {}, {'a', KeyPgUp, KeyIns, KeyF5, KeyCtrlDel, 'b'}, {"ab"}, 1, 3},
      {"enter at column 0", {"xyz"}, {KeyEnter, KeyUp, 'n'}, {"n", "xyz"}, 1, 2},
      {"enter past the end", {"abc"}, {KeyEnd, KeyRight, KeyEnter, 'd'}, {"abc", "d"}, 2, 2},
      {"split and join back", {"abcdef"}, {KeyRight, KeyRight, KeyRight, KeyEnter, KeyBackspace, 'X'},
       {"abcXdef"}, 1, 5},
      {"backspace join keeps 77", {ten, seventy}, {KeyDown, KeyBackspace},
       {ten + std::string(67, 's')}, 1, 11},
      {"backspace on line 1 column 0", {"abc"}, {KeyBackspace}, {"abc"}, 1, 1},
      {"backspace in the line", {"abc"}, {KeyEnd, KeyBackspace}, {"ab"}, 1, 3},
      {"delete under the cursor", {"abc"}, {KeyDel}, {"bc"}, 1, 1},
      {"delete joins at the end", {"abc", "def", "g"}, {KeyEnd, KeyDel}, {"abcdef", "g"}, 1, 4},
      {"delete joins past the end", {"abc", "def"}, {KeyEnd, KeyRight, KeyRight, KeyDel}, {"abc  def"}, 1, 6},
      {"delete at column 77 drops the next line", {full, "next", "after"}, {KeyEnd, KeyDel},
       {full, "after"}, 1, 78},
      {"alt+i opens a line", {"a", "b"}, {KeyDown, KeyRight, KeyAltI, 'n'}, {"a", "n", "b"}, 2, 2},
      {"alt+d removes a line", {"a", "b", "c"}, {KeyDown, KeyRight, KeyAltD}, {"a", "c"}, 2, 2},
      {"alt+p before alt+c pastes nothing", {"a", "b"}, {KeyDown, KeyAltP, 'x'}, {"a", "x", "b"}, 2, 2},
      {"alt+c and alt+p", {"a  ", "b"}, {KeyAltC, KeyDown, KeyDown, KeyAltP}, {"a", "b", "a"}, 3, 1},
      {"down stops at line 100", {}, Repeat(KeyDown, 120), {}, 100, 1},
      {"enter on line 100 is ignored", {}, Repeat(KeyDown, 99) + Typed("ab") + KeyList{KeyLeft, KeyEnter},
       {"ab"}, 100, 2},
      {"delete at the end of line 100", {}, Repeat(KeyDown, 99) + Typed("ab") + KeyList{KeyDel},
       {"ab"}, 100, 3},
      {"home and end", {"abc  "}, {KeyEnd, 'x', KeyHome, 'y'}, {"yabcx"}, 1, 2},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since the assertions below are shared by all of them.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edit(c.lines, c.keys), c.want);
    // Relies on the Edit call above having filled status in this round; swapping the two would
    // check the previous case.
    EXPECT_EQ(status, Status(c.line, c.col));
  }
}

// Three ways of adding a line to a full item. The new line takes a place and L100 falls off the
// end.
TEST_F(CommandEditorTest, AltIAltPAndEnterPushLineHundredOut) {
  Lines hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back("L" + std::to_string(i));
  Lines want(hundred.begin(), hundred.end() - 1);
  EXPECT_EQ(Edit(hundred, {KeyAltI}), want);
  want.insert(want.begin() + 1, "L1");
  EXPECT_EQ(Edit(hundred, {KeyAltC, KeyDown, KeyAltP}), want);
  EXPECT_EQ(Edit(hundred, {KeyEnd, KeyEnter}), (Lines(hundred.begin(), hundred.end() - 1)));
}

// Escape tidies every line, changed or not: trailing blanks go, and empty
// lines and lines of blanks are dropped. Only a line longer than 77
// characters stays whole while the user leaves it as shown.
TEST_F(CommandEditorTest, EscapeTidiesTheLinesAndKeepsLongOnesWhole) {
  // 92 characters including two trailing blanks. The blanks show that an untouched long line isn't
  // even trimmed.
  const std::string longLine = std::string(80, 'a') + "0123456789  ";
  const Lines lines = {"", longLine, "trailing  ", "   ", "x", "  lead  "};
  std::string shown;
  Load(lines);
  ScriptKey(KeyAltE);
  ScriptDo([&] { shown = ScreenText(6, 1, 80); });
  for (int key : {KeyDown, KeyDown, KeyUp, KeyUp, KeyEnd, KeyAltC, KeyEnter, KeyBackspace}) ScriptKey(key);
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{longLine, "trailing", "x", "  lead"}));
  // Border, 77 characters, one blank cell and border make up the 80 columns. The blank cell is
  // where the cursor stands at column 78.
  EXPECT_EQ(shown, "\xB3" + std::string(77, 'a') + " \xB3");

  // End puts the cursor behind the 77th shown character and Left back onto it, so Z replaces that
  // one. The line now counts as changed and loses everything past 77. On the second line End stops
  // behind the last non-blank, so Y joins directly to "trailing".
  EXPECT_EQ(Edit({longLine, "trailing  "}, {KeyEnd, KeyLeft, 'Z', KeyDown, KeyEnd, 'Y'}),
            (Lines{std::string(76, 'a') + "Z", "trailingY"}));
}

TEST_F(CommandEditorTest, EditedLinesReachTheFileWithF10) {
  const std::string longLine(97, 'q');
  Load({"a", longLine});
  QueueKeys(KeyList{KeyAltE, KeyEnd} + Typed("b") + KeyList{KeyEnter} + Typed("c") +
            KeyList{KeyEsc, KeyF10});
  EXPECT_EQ(station.Edit(), ScriptEnded);
  // Boot brings the tree back from the file; without it the check would read the edited tree still
  // in memory. No keys are queued for the second run, which just loads and ends.
  station.Boot();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{"ab", "c", longLine}));
}

// The window shows 19 lines, in rows 5 to 23, so 18 Downs reach its bottom row and the 19th
// scrolls by one.
TEST_F(CommandEditorTest, ScrollingAtTheWindowEdges) {
  Lines thirty;
  for (int i = 1; i <= 30; ++i) thirty.push_back("line " + std::to_string(i));
  Load(thirty);
  ScriptKey(KeyAltE);
  for (int key : Repeat(KeyDown, 19)) ScriptKey(key);
  ScriptDo([&] {
    EXPECT_EQ(ScreenText(5, 2, 9), "line 2  ");
    EXPECT_EQ(ScreenText(23, 2, 9), "line 20 ");
    EXPECT_EQ(ScreenCursor().Row, 23);
    EXPECT_EQ(ScreenChar(1, 23), 0xB3);   // the frame does not scroll
    EXPECT_EQ(ScreenChar(80, 5), 0xB3);
  });
  for (int key : Repeat(KeyUp, 19)) ScriptKey(key);
  ScriptDo([&] {
    EXPECT_EQ(ScreenText(5, 2, 9), "line 1  ");
    EXPECT_EQ(ScreenText(23, 2, 9), "line 19 ");
    EXPECT_EQ(ScreenCursor().Row, 5);
    EXPECT_EQ(ScreenText(25, 1, 22), " Line: 001  Col: 001 \xB3");
  });
  // Enter on the bottom row moves the window; a join on the top row too.
  for (int key : Repeat(KeyDown, 18)) ScriptKey(key);
  ScriptKey(KeyEnter);
  ScriptDo([&] {
    EXPECT_EQ(ScreenText(5, 2, 9), "line 2  ");
    EXPECT_EQ(ScreenText(22, 2, 9), "        ");
    EXPECT_EQ(ScreenText(23, 2, 9), "line 19 ");
    EXPECT_EQ(ScreenCursor().Row, 23);
  });
  for (int key : Repeat(KeyUp, 18)) ScriptKey(key);
  ScriptKey(KeyBackspace);
  ScriptDo([&] {
    EXPECT_EQ(ScreenText(5, 2, 13), "line 1line 2");
    EXPECT_EQ(ScreenCursor().Row, 5);
    EXPECT_EQ(ScreenCursor().Column, 8);
  });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
}

TEST_F(CommandEditorTest, CtrlBreakRedrawsTheEditor) {
  Load({"echo one"});
  ScreenImage editor{}, redrawn{};
  ScriptKey(KeyAltE);
  ScriptDo([&] {
    editor = CaptureScreen();
    // Width 80 pads the text with blanks, so the frame is overwritten too, and a row that matches
    // later must have been drawn anew.
    for (int16_t row = 4; row <= 24; ++row) PutString(1, row, 80, "garbage", 0x07);
  });
  ScriptCtrlBreak();
  ScriptWait(0.2);
  ScriptDo([&] { redrawn = CaptureScreen(); });
  ScriptKey(KeyEsc);
  // Shows that the break didn't end the editor early: one Escape after it leads back to the menu.
  ScriptDo([&] { EXPECT_TRUE(ActiveFrame(RootMenu)); });
  EXPECT_EQ(station.Edit(), ScriptEnded);
  for (int row = 4; row <= 24; ++row)
    EXPECT_EQ(ScreenImageRow(redrawn, row), ScreenImageRow(editor, row)) << row;
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{"echo one"}));
}

// The editor waits for keys by itself, so the clock and the blanker have to be kept going from
// within that wait.
TEST_F(CommandEditorTest, ClockAndBlankerRunWhileItWaits) {
  Load({"echo one"});
  std::string clock;
  ScreenImage editor{}, back{};
  ScriptKey(KeyAltE);
  ScriptDo([&] {
    clock = ScreenText(2, 54, 77);
    editor = CaptureScreen();
  });
  ScriptWait(3);
  ScriptDo([&] { EXPECT_NE(ScreenText(2, 54, 77), clock); });
  // With the 3 before it, 73 pass without a key, beyond the blank delay of 60.
  ScriptWait(70);
  ScriptDo([&] { EXPECT_TRUE(ScreenShows("Screen Blanker Active")); });
  ScriptKey('q');   // ends the blanker and is swallowed
  ScriptWait(0.5);
  ScriptDo([&] {
    back = CaptureScreen();
    EXPECT_EQ(ScreenCursor().Column, 2);
    EXPECT_EQ(ScreenCursor().Row, 5);
    EXPECT_TRUE(ScreenCursor().Visible);
  });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  // Rows 1 to 3 are left out because the clock in row 2 has moved on since the first capture.
  for (int row = 4; row <= 25; ++row)
    EXPECT_EQ(ScreenImageRow(back, row), ScreenImageRow(editor, row)) << row;
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{"echo one"}));
}

TEST_F(CommandEditorTest, HelpScreenCellByCellSwallowsTheKeysTyped) {
  Load({"echo one"});
  ScreenImage editor{}, help{}, back{};
  bool hidden = false;
  ScriptKey(KeyAltE);
  // Moves to column 2, so the comparison after the help also proves that the position in the
  // status line was kept.
  ScriptKey(KeyRight);
  ScriptDo([&] { editor = CaptureScreen(); });
  ScriptKey(KeyF1);
  ScriptDo([&] {
    help = CaptureScreen();
    hidden = !ScreenCursor().Visible;
    // All three keys are waiting when the help closes. One that got through would insert x or y or
    // delete a character, and both the screen and the item's line would differ.
    ScriptTypeAhead({'x', 'y', KeyDel});
  });
  ScriptDo([&] {
    back = CaptureScreen();
    EXPECT_TRUE(ScreenCursor().Visible);
  });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);

  const int h = 0x2F;
  ScreenImage want = editor;
  memcpy(want.Bytes, help.Bytes, 3 * 160);   // the title bar's clock goes on
  // This frame reaches row 25, one row further than the editor's own, so it covers the status line
  // as well.
  SetFramedBox(want, 1, 4, 80, 25, h);
  const struct { int row, col; std::string text; } rows[] = {
      {5, 9, "Ostrevane Quinmox -- Command Editor Keystroke Summary"},
      {6, 1, HelpDivider()},
      {7, 6, "\x18 --------- Move cursor up one line"},
      {8, 6, "\x19 --------- Move cursor down one line"},
      {9, 6, "\x1b --------- Move cursor left one character"},
      {10, 6, "\x1a --------- Move cursor right one character"},
      {11, 6, "ENTER ----- End current line and begin new line"},
      {12, 6, "BACKSPACE - Delete character to left and move left one character"},
      {13, 6, "DELETE ---- Delete character to right and move line left one character"},
      {14, 6, "HOME ------ Move cursor to first character in current line"},
      {15, 6, "END ------- Move cursor to last character in current line"},
      {16, 6, "ESC ------- Exit command editor and return to menu mode"},
      {17, 6, "ALT+I ----- Insert new line at current location"},
      {18, 6, "ALT+D ----- Delete line at current location"},
      {19, 6, "ALT+C ----- Copy current line into clipboard"},
      {20, 6, "ALT+P ----- Paste clipboard line at current location"},
      {22, 1, HelpDivider()},
      {23, 4, "When adding lines with ALT+I or ENTER, line 100 will automatically be lost"},
      {24, 3, "Lines joined by using DELETE or BACKSPACE will be truncated to 77 characters"},
  };
  // The table lists the row first but SetText takes the column first. The dividers start in column
  // 1 and must be painted after the frame, whose edges they replace.
  for (const auto& r : rows) SetText(want, r.col, r.row, r.text, h);
  EXPECT_TRUE(want == help) << DescribeDifference(want, help);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(editor == back) << DescribeDifference(editor, back);
  EXPECT_EQ(ItemLines(RootMenu->Entries[0]), (Lines{"echo one"}));
}

TEST_F(CommandEditorTest, AltEOnlyOnANamedCommandItemInEditMode) {
  Menu* root = Placed(ItemMenu("", {"", "Named"}), 30, 6);
  root->AddSubmenu(NewMenu("Sub"));
  station.Load(root);
  std::vector<bool> opened;
  // The editor's frame has its top-left corner at column 1, row 4. The menu stands at column 30,
  // row 6, so that corner can't come from the menu.
  auto note = [&] { opened.push_back(ScreenChar(1, 4) == 0xDA); };
  ScriptKey(KeyAltE);
  ScriptDo(note);
  ScriptKey(KeyDown);
  ScriptKey(KeyDown);
  ScriptKey(KeyAltE);
  ScriptDo(note);
  ScriptKey(KeyUp);
  ScriptKey(KeyAltE);
  ScriptDo(note);
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(opened, (std::vector<bool>{false, false, true}));

  // The same named item, now under Run instead of Edit, must not open. The entry noted last before
  // this is true, so the final check would also fail if the step never ran.
  station.Boot();
  ScriptKey(KeyDown);
  ScriptKey(KeyAltE);
  ScriptDo(note);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_EQ(opened.back(), false);
}

TEST(TrimLineTest, GapsBecomeBlanksAndTrailingBlanksGo) {
  struct Case { std::string in; std::string out; } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  ab  ", "  ab"},
      {std::string("ab\0\0\0c", 6), "ab   c"},
      {std::string(79, 'x'), std::string(79, 'x')},
  };
  for (const Case& c : cases) {
    // The zeroed buffer is larger than the 80 passed to TrimLine, so the text is still terminated
    // when std::string reads it back.
    char buffer[82] = {};
    // memcpy carries the embedded zero bytes over; a string copy would stop at the first. For the
    // same reason that case builds its string with an explicit length of 6.
    memcpy(buffer, c.in.data(), c.in.size());
    EXPECT_EQ(TrimLine(buffer, 80), int16_t(c.out.size()));
    EXPECT_EQ(std::string(buffer), c.out);
  }
}

}  // namespace
