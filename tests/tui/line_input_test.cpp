// Line input: EditField keys, the first-key rule, scrolling, masking and the
// results; TrimField; ReadPassword; the out-of-memory abort.
#include <cstring>
#include <string>
#include <vector>
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/line_input.h"
#include "tui/out_of_memory.h"
#include "tui_fixture.h"

namespace {

// Drives EditField, ReadPassword and TrimField and checks three things: the returned value, the
// caller's buffer and the cells on screen. A test of the two input routines first queues its keys,
// waits and looks at the screen, and only then calls Edit or Password, whose Run plays the queue
// back. Anything queued after that call would come too late. Both routines work on the shared
// buffer_, and the looks collect in snaps_ in the order they were queued.
constexpr int16_t FieldColumn = 10, FieldRow = 5, FieldAttr = 0x4F;

class LineInputTest : public TuiTest {
 protected:
  // The dots mark cells the field has not written. A check that reads one cell more than the width
  // expects a dot there, which shows that drawing stopped at the field's edge.
  void SetUp() override {
    TuiTest::SetUp();
    Fill('.', 0x07);
  }

  void Keys(const std::vector<int>& keys) {
    for (int k : keys) ScriptKey(k);
  }

  // Runs EditField on the buffer holding initial; returns its result.
  int16_t Edit(const char* initial, int16_t maxlen, int16_t width, int16_t masked = 0) {
    // Clears all 200 bytes, not just the first, because some tests look at the bytes behind the
    // text and would otherwise see what an earlier call left.
    memset(buffer_, 0, sizeof buffer_);
    strcpy(buffer_, initial);
    // 999 is no result that a test expects, so it shows up if EditField never returned.
    int16_t result = 999;
    // Run gives 0 when the lambda came to its end. A queue that runs dry while the field still
    // waits for a key gives ScriptEnded instead, so each script has to finish with a key that
    // leaves the field.
    EXPECT_EQ(Run([&] {
                result = EditField(FieldColumn, FieldRow, maxlen, buffer_, FieldAttr, width, masked);
              }),
              0);
    return result;
  }

  // Like Edit but without an initial text: the buffer starts as zeros.
  int16_t Password(int16_t maxlen) {
    memset(buffer_, 0, sizeof buffer_);
    int16_t result = 999;
    EXPECT_EQ(Run([&] { result = ReadPassword(FieldColumn, FieldRow, maxlen, buffer_, FieldAttr); }),
              0);
    return result;
  }

  // Queues a look at the screen, taken when the routine asks for the next key.
  void Snapshot() {
    // The lambda captures nothing so that it can be passed as a plain function pointer; the
    // fixture travels through the void pointer. The look shows the effect of the keys queued
    // before it and of none queued after it.
    ScriptCall([](void* self) {
      static_cast<LineInputTest*>(self)->snaps_.push_back({ScreenCursor(), ScreenRow(FieldRow)});
    }, this);
  }

  // Columns count from 1 and string positions from 0, so column 10 is character 9 of the row.
  static std::string Field(const std::string& row, int width) {
    return row.substr(FieldColumn - 1, width);
  }

  // Counts only the 670 Hz error tone; the 50 Hz buzz for a text that is too long is left out. The
  // tests that loop over cases rely on ScriptReset to start the count again at zero.
  int Beeps() const {
    int n = 0;
    for (const ScriptTone& t : ScriptTones()) n += t.Frequency == 670;
    return n;
  }

  struct Snap { ScriptCursor Cursor; std::string Row; };
  std::vector<Snap> snaps_;
  char buffer_[200];
};

// Gives n different characters from '!' upwards, so a view that is off by one cell cannot match by
// chance. None is a blank, so Enter trims nothing. Up to n = 94 they stay printable; 70 ends at
// 'f'.
std::string Sequence(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('!' + i);
  return s;
}

// A first key that types a character replaces the whole text, while a first key that moves or
// deletes keeps it. That is why most cases start with a cursor key. The cursor starts behind the
// last character: one Left puts it before C, so 'X' gives ABXC.
TEST_F(LineInputTest, EditingKeysOnABC) {
  struct Case { std::vector<int> Keys; const char* Text; };
  const Case cases[] = {
      {{'X'}, "X"},                              // first key replaces the text
      {{KeyEnd, 'X'}, "ABCX"},
      {{KeyHome, 'X'}, "XABC"},
      {{KeyLeft, 'X'}, "ABXC"},
      {{KeyHome, KeyRight, 'X', 'Y'}, "AXYBC"},
      {{KeyHome, KeyDel}, "BC"},
      {{KeyLeft, KeyDel}, "AB"},
      {{KeyDel}, "ABC"},                         // at the end: nothing to delete
      {{KeyBackspace}, "AB"},
      {{KeyHome, KeyBackspace, 'X'}, "XABC"},    // Backspace at the start does nothing
      {{KeyHome, KeyLeft, 'X'}, "XABC"},
      {{KeyCtrlDel, 'X'}, "X"},
      {{KeyLeft, KeyLeft, KeyEnd, 'X'}, "ABCX"},
      {{KeyEnd, KeyTab}, "ABC\t"},               // an ordinary key: its code
  };
  for (const Case& c : cases) {
    ScriptReset(folder_.Path().c_str());
    Keys(c.Keys);
    ScriptKey(KeyEnter);
    // Enter returns the length of the trimmed text. The tab in the last case counts as a character
    // and is not trimmed, so that result is 4.
    EXPECT_EQ(Edit("ABC", 30, 30), int16_t(strlen(c.Text))) << c.Text;
    EXPECT_STREQ(buffer_, c.Text);
    EXPECT_EQ(Beeps(), 0) << c.Text;
  }
}

// The result names the key that left the field: minus the number for a function key, and fixed
// negative values for Esc, Up and Down. Zero and above are left for the length that Enter returns.
TEST_F(LineInputTest, LeavingKeysGiveBackTheInitialText) {
  struct Case { int Key; int16_t Result; };
  const Case cases[] = {{KeyEsc, -27}, {KeyF1, -1}, {KeyF5, -5}, {KeyF10, -10},
                        {KeyUp, -20},  {KeyDown, -30}};
  for (const Case& c : cases) {
    ScriptReset(folder_.Path().c_str());
    Fill('.', 0x07);
    // Before the leaving key the text is BCQR: Home and Del remove A, then End, Q and R append.
    // That is longer than ABC, so the checks of bytes 3 and 4 show that nothing of the edit stays
    // behind the restored text.
    Keys({KeyHome, KeyDel, KeyEnd, 'Q', 'R', c.Key});
    EXPECT_EQ(Edit("ABC", 30, 30), c.Result) << c.Key;
    EXPECT_STREQ(buffer_, "ABC") << c.Key;
    EXPECT_EQ(buffer_[3], 0);
    EXPECT_EQ(buffer_[4], 0);
    // 3 letters and 27 blanks fill the 30 cells; the dot is the first cell outside.
    EXPECT_EQ(Field(ScreenRow(FieldRow), 31), "ABC" + std::string(27, ' ') + ".") << c.Key;
  }
}

// The cursor needs a cell of its own behind the text. At position 70 it sits in cell 62, the last
// of 63, so the view starts at 70 - 62 = 8.
TEST_F(LineInputTest, LongTextScrollsInANarrowerField) {
  std::string text = Sequence(70);
  Snapshot();
  Keys({KeyHome});
  Snapshot();
  // End scrolls the view away from the start again. Without it the last check would pass even if
  // leaving did not redraw the field.
  Keys({KeyEnd, KeyEnter});
  EXPECT_EQ(Edit(text.c_str(), 80, 63), 70);
  ASSERT_EQ(snaps_.size(), 2u);
  // On entry: cursor in the last cell, first 8 characters out of view.
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 62);
  // 62 characters are visible, and the blank is the cell under the cursor.
  EXPECT_EQ(Field(snaps_[0].Row, 63), text.substr(8) + " ");
  EXPECT_EQ(snaps_[1].Cursor.Column, FieldColumn);
  EXPECT_EQ(Field(snaps_[1].Row, 64), text.substr(0, 63) + ".");
  // Leaving shows the field from its first character.
  EXPECT_EQ(Field(ScreenRow(FieldRow), 63), text.substr(0, 63));
}

TEST_F(LineInputTest, TypingPastTheFieldWidthScrolls) {
  std::string text = Sequence(70);
  ScriptText(text.c_str());
  Snapshot();
  // Position 70 goes to 65, which is cell 65 - 8 = 57. The view stays put because that cell is
  // still visible.
  for (int i = 0; i < 5; ++i) ScriptKey(KeyLeft);
  Snapshot();
  ScriptKey(KeyEnter);
  EXPECT_EQ(Edit("", 80, 63), 70);
  EXPECT_EQ(buffer_, text);
  ASSERT_EQ(snaps_.size(), 2u);
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 62);
  EXPECT_EQ(Field(snaps_[0].Row, 63), text.substr(8) + " ");
  EXPECT_EQ(snaps_[1].Cursor.Column, FieldColumn + 57);   // moves back inside the view
  EXPECT_EQ(Field(snaps_[1].Row, 63), text.substr(8) + " ");
}

TEST_F(LineInputTest, MovingLeftFromTheFirstCellScrollsBack) {
  // 10 characters in 5 cells: on entry EFGH shows, the cursor in the last cell.
  Snapshot();
  // The view starts at 4, and four Lefts bring the cursor from position 8 to 4, the first cell.
  // The fifth goes to position 3, so the view has to start at 3. Backspace then removes C at
  // position 2 and the view follows to 2.
  for (int i = 0; i < 5; ++i) ScriptKey(KeyLeft);
  Snapshot();
  Keys({KeyBackspace});
  Snapshot();
  Keys({KeyEnter});
  EXPECT_EQ(Edit("ABCDEFGH", 10, 5), 7);
  EXPECT_STREQ(buffer_, "ABDEFGH");
  ASSERT_EQ(snaps_.size(), 3u);
  EXPECT_EQ(Field(snaps_[0].Row, 6), "EFGH .");
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 4);
  EXPECT_EQ(Field(snaps_[1].Row, 6), "DEFGH.");   // the fifth Left scrolls by one
  EXPECT_EQ(snaps_[1].Cursor.Column, FieldColumn);
  EXPECT_EQ(Field(snaps_[2].Row, 6), "DEFGH.");   // C removed, view back by one more
  EXPECT_EQ(snaps_[2].Cursor.Column, FieldColumn);
}

// With width equal to maxlen the full text fits and the view does not scroll, so the cursor ends
// up one cell to the right of the field, at column 40.
TEST_F(LineInputTest, FullFieldOfEqualWidthPutsTheCursorPastItsEnd) {
  std::string text = Sequence(30);
  ScriptText(text.c_str());
  Snapshot();
  ScriptKey('Z');
  ScriptWait(0.1);
  ScriptKey(KeyEnter);
  EXPECT_EQ(Edit("", 30, 30), 30);
  EXPECT_EQ(buffer_, text);
  ASSERT_EQ(snaps_.size(), 1u);
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 30);
  EXPECT_EQ(Beeps(), 1);
}

// End or Home comes first so that 'X' is not the first key, which would replace the text instead
// of being refused.
TEST_F(LineInputTest, RefusedKeysBeepAndStoreNothing) {
  struct Case { std::vector<int> Keys; int Beeps; };
  const Case cases[] = {
      {{KeyEnd, 'X'}, 1},          // at position maxlen
      {{KeyHome, 'X'}, 1},         // insert into a full buffer
      {{KeyEnd, KeyRight}, 1},     // Right at the end of the text
      {{KeyHome, 1024}, 1},        // Alt+O: its byte would be a NUL
  };
  for (const Case& c : cases) {
    ScriptReset(folder_.Path().c_str());
    Keys(c.Keys);
    ScriptWait(0.1);   // the refusal drops keys typed ahead: Enter comes later
    ScriptKey(KeyEnter);
    EXPECT_EQ(Edit("ABCDE", 5, 5), 5);
    EXPECT_STREQ(buffer_, "ABCDE");
    EXPECT_EQ(Beeps(), c.Beeps);
  }
}

TEST_F(LineInputTest, ARefusedKeyFirstDoesNotCountAsTheFirstKey) {
  ScriptKey(1024);   // Alt+O: refused, its byte would be a NUL
  ScriptWait(0.1);   // the refusal drops keys typed ahead
  ScriptKey('X');
  ScriptKey(KeyEnter);
  // A length of 1 shows that 'X' still replaced ABC; had the refused key counted, the result would
  // be ABCX and 4.
  EXPECT_EQ(Edit("ABC", 30, 30), 1);
  EXPECT_STREQ(buffer_, "X");
  EXPECT_EQ(Beeps(), 1);
}

// Extended keys a field does not act on type nothing, whatever their low
// byte would be: refused with the error tone, and not the first key, so a
// character after one still replaces the text. ReadPassword beeps the same.
TEST_F(LineInputTest, ExtendedKeysTypeNothing) {
  // An extended key's code is 1000 plus its scan code, so its low byte can look like a character:
  // Alt+X is 1045, and 1045 - 1024 = 21 = 0x15.
  struct Case { int Key; const char* Name; } cases[] = {
      {KeyPgUp, "PgUp, low byte '1'"},   {KeyPgDn, "PgDn, low byte '9'"},
      {KeyAltX, "Alt+X, low byte 0x15"}, {1024, "Alt+O, low byte 0"},
      {KeyShiftF5, "Shift+F5"},          {KeyAltF8, "Alt+F8"},
      {1015, "Shift+Tab"},               {1133, "F11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptReset(folder_.Path().c_str());
    // End is accepted as the first key, so 'X' is appended after the refusal.
    Keys({KeyEnd, c.Key});
    ScriptWait(0.1);   // the refusal drops keys typed ahead
    Keys({'X', KeyEnter});
    EXPECT_EQ(Edit("ABC", 30, 30), 4);
    EXPECT_STREQ(buffer_, "ABCX");
    EXPECT_EQ(Beeps(), 1);

    ScriptReset(folder_.Path().c_str());
    ScriptKey(c.Key);
    ScriptWait(0.1);
    Keys({'X', KeyEnter});
    EXPECT_EQ(Edit("ABC", 30, 30), 1);
    EXPECT_STREQ(buffer_, "X");

    ScriptReset(folder_.Path().c_str());
    // No wait is needed here: 'B' directly after the refused key still has to arrive, unlike in
    // EditField, where the refusal would drop it.
    Keys({'A', c.Key, 'B', KeyEnter});
    EXPECT_EQ(Password(30), 2);
    EXPECT_STREQ(buffer_, "AB");
    EXPECT_EQ(Beeps(), 1);
  }
}

// Deleting one character makes room for one: Backspace leaves ABCD and 'X' then fits at the end
// without a tone.
TEST_F(LineInputTest, EditingAFullBuffer) {
  struct Case { std::vector<int> Keys; const char* Text; };
  const Case cases[] = {
      {{'X'}, "X"},   // the first key still replaces a full text
      {{KeyHome, KeyDel}, "BCDE"},
      {{KeyEnd, KeyBackspace}, "ABCD"},
      {{KeyEnd, KeyBackspace, 'X'}, "ABCDX"},
      {{KeyHome, KeyDel, KeyHome, 'X'}, "XBCDE"},
  };
  for (const Case& c : cases) {
    ScriptReset(folder_.Path().c_str());
    Keys(c.Keys);
    ScriptKey(KeyEnter);
    EXPECT_EQ(Edit("ABCDE", 5, 5), int16_t(strlen(c.Text))) << c.Text;
    EXPECT_STREQ(buffer_, c.Text);
    EXPECT_EQ(Beeps(), 0) << c.Text;
  }
}

TEST_F(LineInputTest, RightAtTheEndDropsKeysTypedAhead) {
  Keys({KeyEnd});
  // The four keys are put in as typed ahead only when the field asks for its next key, so x, y and
  // z are already waiting while Right is refused. They are dropped, and '!' arrives after the
  // wait.
  ScriptCall([](void*) { ScriptTypeAhead({KeyRight, 'x', 'y', 'z'}); }, nullptr);
  ScriptWait(0.1);
  Keys({'!', KeyEnter});
  EXPECT_EQ(Edit("ABC", 30, 30), 4);
  EXPECT_STREQ(buffer_, "ABC!");
  EXPECT_EQ(Beeps(), 1);
}

// Overwriting does not lengthen the text, so a full buffer is no obstacle: from position 1, X and
// Y take the places of B and C. The last Ins turns overwriting on again at position 5, where Enter
// must still leave without a tone.
TEST_F(LineInputTest, OverwriteReplacesInAFullBufferWithoutABeep) {
  Keys({KeyHome, KeyRight, KeyIns});
  Snapshot();
  Keys({'X', 'Y', KeyIns});
  Snapshot();
  Keys({KeyEnd, KeyIns, KeyEnter});
  EXPECT_EQ(Edit("ABCDE", 5, 5), 5);
  EXPECT_STREQ(buffer_, "AXYDE");
  EXPECT_EQ(Beeps(), 0);
  ASSERT_EQ(snaps_.size(), 2u);
  EXPECT_EQ(snaps_[0].Cursor.Start, 0);   // block cursor while overwriting
  EXPECT_EQ(snaps_[0].Cursor.End, 7);
  EXPECT_EQ(snaps_[1].Cursor.Start, 6);   // underline again in insert mode
  EXPECT_EQ(snaps_[1].Cursor.End, 7);
}

// At position 3 there is nothing to replace, so D and E lengthen the text to 5.
TEST_F(LineInputTest, OverwriteAtTheEndExtendsTheText) {
  Keys({KeyEnd, KeyIns, 'D', 'E', KeyEnter});
  EXPECT_EQ(Edit("ABC", 30, 30), 5);
  EXPECT_STREQ(buffer_, "ABCDE");
}

// Leading blanks stay and count: 2 blanks and 4 letters give 6.
TEST_F(LineInputTest, EnterTrimsTrailingBlanks) {
  Keys({KeyEnter});
  EXPECT_EQ(Edit("  WORD   ", 30, 30), 6);
  EXPECT_STREQ(buffer_, "  WORD");
  Keys({KeyCtrlDel, KeyEnter});
  EXPECT_EQ(Edit("  WORD   ", 30, 30), 0);
  // The whole field of 30 bytes and its end byte must be zero, not only the first byte.
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(buffer_[i], 0) << i;
}

TEST_F(LineInputTest, MaskedFieldShowsStarsAndKeepsTheRealText) {
  Snapshot();
  // The text goes from SECR to SECRX to SECRX with a blank, hence six stars in the second look.
  // Enter trims the blank and the field is redrawn with five.
  Keys({KeyEnd, KeyBackspace, 'X', ' '});
  Snapshot();
  Keys({KeyEnter});
  EXPECT_EQ(Edit("SECRT", 30, 30, 1), 5);
  EXPECT_STREQ(buffer_, "SECRX");
  ASSERT_EQ(snaps_.size(), 2u);
  EXPECT_EQ(Field(snaps_[0].Row, 31), "*****" + std::string(25, ' ') + ".");
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 5);
  EXPECT_EQ(Field(snaps_[1].Row, 31), "******" + std::string(24, ' ') + ".");
  EXPECT_EQ(Field(ScreenRow(FieldRow), 30), "*****" + std::string(25, ' '));

  // Backspace as the first key keeps the text, so Esc has an edit to undo: SECRQ goes back to
  // SECRT, still shown as stars.
  Keys({KeyBackspace, 'Q', KeyEsc});
  EXPECT_EQ(Edit("SECRT", 30, 30, 1), -27);
  EXPECT_STREQ(buffer_, "SECRT");
  EXPECT_EQ(Field(ScreenRow(FieldRow), 30), "*****" + std::string(25, ' '));
}

// The buzz comes before the field takes a key, so it is the first tone recorded. Enter then
// accepts the five characters that are left.
TEST_F(LineInputTest, TooLongInitialTextBuzzesAndIsCutToMaxlen) {
  Keys({KeyEnter});
  EXPECT_EQ(Edit("ABCDEFGHIJ", 5, 5), 5);
  EXPECT_STREQ(buffer_, "ABCDE");
  ASSERT_FALSE(ScriptTones().empty());
  EXPECT_EQ(ScriptTones()[0].Frequency, 50);
  EXPECT_EQ(ScriptTones()[0].Milliseconds, 500);
}

TEST_F(LineInputTest, CursorIsGivenBackOnLeaving) {
  // Position and shape differ from those the field uses, so the checks at the end can tell a
  // cursor given back from one left alone.
  SetCursor(3, 3);
  CursorVisible(2);
  Snapshot();
  Keys({KeyEsc});
  Edit("AB", 30, 30);
  ASSERT_EQ(snaps_.size(), 1u);
  EXPECT_EQ(snaps_[0].Cursor.Start, 6);   // underline while editing
  EXPECT_EQ(snaps_[0].Cursor.Column, FieldColumn + 2);
  EXPECT_EQ(snaps_[0].Cursor.Row, FieldRow);
  EXPECT_EQ(ScreenCursor().Column, 3);
  EXPECT_EQ(ScreenCursor().Row, 3);
  EXPECT_EQ(ScreenCursor().Start, 4);
  EXPECT_EQ(ScreenCursor().End, 7);
}

// The first script has no leaving key, so Run ends while the field is open with XY typed. The next
// field must start with its own text and its own first key.
TEST_F(LineInputTest, AFieldLeftOpenByAnEndedRunDoesNotDisturbTheNext) {
  ScriptText("XY");
  memset(buffer_, 0, sizeof buffer_);
  EXPECT_EQ(Run([&] { EditField(FieldColumn, FieldRow, 30, buffer_, FieldAttr, 30); }),
            ScriptEnded);
  Keys({KeyEnd, 'Z', KeyEnter});
  EXPECT_EQ(Edit("AB", 30, 30), 3);
  EXPECT_STREQ(buffer_, "ABZ");
}

TEST_F(LineInputTest, TrimFieldCases) {
  struct Case { const char* Bytes; int Size; int16_t MaxLen; const char* Text; };
  // Size is given separately because strlen would stop at the inner NUL of the fourth case.
  const Case cases[] = {
      {"  WORD   ", 9, 30, "  WORD"},
      {"   ", 3, 30, ""},
      {"", 0, 30, ""},
      {"A\0B", 3, 5, "A B"},        // an inner NUL becomes a blank
      {"ABCD ", 5, 5, "ABCD"},
      {"ABCDE", 5, 5, "ABCDE"},
      {" ", 1, 1, ""},
  };
  for (const Case& c : cases) {
    // The zeros behind the copied bytes end the text. They are trimmed like blanks, so A, NUL, B
    // in a field of 5 gives length 3.
    char buffer[40] = {};
    memcpy(buffer, c.Bytes, c.Size);
    EXPECT_EQ(TrimField(c.MaxLen, buffer), int16_t(strlen(c.Text))) << c.Text;
    EXPECT_STREQ(buffer, c.Text);
  }
}

TEST_F(LineInputTest, ReadPasswordBeepsWhenFullAndStoresNothing) {
  std::string typed(30, 'p');
  ScriptText(typed.c_str());
  Keys({'q', KeyEnter});
  EXPECT_EQ(Password(30), 30);
  EXPECT_EQ(buffer_, typed);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Field(ScreenRow(FieldRow), 31), std::string(30, '*') + ".");
  EXPECT_FALSE(ScreenCursor().Visible);
}

// The first Backspace meets an empty field, and the dot left of the field shows that it wiped no
// cell there. The second removes B, whose cell C then takes.
TEST_F(LineInputTest, ReadPasswordBackspace) {
  Keys({KeyBackspace, 'A', 'B', KeyBackspace, 'C', KeyEnter});
  EXPECT_EQ(Password(30), 2);
  EXPECT_STREQ(buffer_, "AC");
  EXPECT_EQ(Cells(FieldRow, FieldColumn - 1, FieldColumn + 2), ".**.");
  EXPECT_EQ(ScreenAttr(FieldColumn, FieldRow), FieldAttr);
}

TEST_F(LineInputTest, ReadPasswordRefusesAKeyWhoseByteIsNul) {
  Keys({'A', 1024, 'B', KeyEnter});   // Alt+O: low byte 0 would end the text early
  EXPECT_EQ(Password(30), 2);
  EXPECT_STREQ(buffer_, "AB");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Cells(FieldRow, FieldColumn, FieldColumn + 2), "**.");
}

// Esc returns -1 here, not the -27 of EditField. All 31 bytes must be zero so that no typed
// character stays in the caller's buffer.
TEST_F(LineInputTest, ReadPasswordEscClearsTheBuffer) {
  Keys({'A', 'B', KeyEsc});
  EXPECT_EQ(Password(30), -1);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(buffer_[i], 0) << i;
  EXPECT_FALSE(ScreenCursor().Visible);
}

TEST_F(LineInputTest, OutOfMemoryEndsWithStatus3) {
  EXPECT_EQ(Run([] { OutOfMemoryAbort(); }), 3);
  EXPECT_EQ(ScriptStdout(), "Abnormal program termination\n");
}

}  // namespace
