// Cursor place and shapes, saved cursor states, and the speaker sounds.
#include <vector>
#include "platform/pc.h"
#include "tui/cursor.h"
#include "tui/sounds.h"
#include "tui_fixture.h"

namespace {

using CursorTest = TuiTest;

// Checks cursor shapes, cursor save and restore, and speaker tones against the scripted PC. Cursor
// tests call the program's functions directly and read the result through ScreenCursor, which
// counts places from 1; the sound test compares the tones the backend recorded. SetMonochrome
// switches the adapter type the program sees by editing the BIOS equipment word.
void SetMonochrome(bool mono) {
  // Bits 4 and 5 hold the initial video mode: both set means monochrome, 0x20 alone 80-column
  // colour. The other bits are kept.
  uint16_t equipment = PeekWord(BiosDataSeg, BdaEquipment) & ~0x30;
  PokeWord(BiosDataSeg, BdaEquipment, equipment | (mono ? 0x30 : 0x20));
}

TEST_F(CursorTest, ShapesOnColourAndMonochromeAdapters) {
  struct Shape { int16_t Shape; int ColourStart, ColourEnd, MonoStart, MonoEnd; };
  const Shape shapes[] = {
      {0, 0x20, 0, 0x20, 0}, {1, 6, 7, 11, 12}, {2, 4, 7, 4, 7},
      {3, 0, 7, 0, 12},      {4, 0, 0, 0, 0},   {5, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
  };
  for (const Shape& s : shapes) {
    SetMonochrome(false);
    CursorVisible(s.Shape);
    EXPECT_EQ(ScreenCursor().Start, s.ColourStart) << "colour shape " << s.Shape;
    EXPECT_EQ(ScreenCursor().End, s.ColourEnd) << "colour shape " << s.Shape;
    EXPECT_EQ(ScreenCursor().Visible, s.Shape != 0) << "colour shape " << s.Shape;
    SetMonochrome(true);
    CursorVisible(s.Shape);
    EXPECT_EQ(ScreenCursor().Start, s.MonoStart) << "mono shape " << s.Shape;
    EXPECT_EQ(ScreenCursor().End, s.MonoEnd) << "mono shape " << s.Shape;
  }
}

TEST_F(CursorTest, SetCursorIsOneBased) {
  SetCursor(1, 1);
  EXPECT_EQ(ScreenCursor().Column, 1);
  EXPECT_EQ(ScreenCursor().Row, 1);
  SetCursor(80, 25);
  EXPECT_EQ(ScreenCursor().Column, 80);
  EXPECT_EQ(ScreenCursor().Row, 25);
}

TEST_F(CursorTest, SaveAndRestoreCursorPositionAndShape) {
  SetCursor(12, 7);
  CursorVisible(3);
  CursorState state;
  SaveCursor(&state);
  EXPECT_EQ(state.Tag, 0);   // page 0
  EXPECT_EQ(state.Start, 0);
  EXPECT_EQ(state.End, 7);
  // The saved place counts from 0, so column 12, row 7 is kept as 11 and 6.
  EXPECT_EQ(state.Row, 6);
  EXPECT_EQ(state.Column, 11);
  SetCursor(1, 1);
  CursorVisible(0);
  EXPECT_EQ(RestoreCursor(&state), 0);
  EXPECT_EQ(ScreenCursor().Column, 12);
  EXPECT_EQ(ScreenCursor().Row, 7);
  EXPECT_EQ(ScreenCursor().Start, 0);
  EXPECT_EQ(ScreenCursor().End, 7);
}

TEST_F(CursorTest, RestoreCursorRefusesAMouseRecord) {
  SetCursor(30, 10);
  CursorVisible(1);
  // The tag alone marks this as a mouse record; the other fields differ from the current cursor,
  // so a wrongly applied restore would show in the checks below.
  const CursorState mouse = {MouseTag, 0, 12, 3, 4};
  EXPECT_EQ(RestoreCursor(&mouse), -1);
  EXPECT_EQ(ScreenCursor().Column, 30);
  EXPECT_EQ(ScreenCursor().Row, 10);
  EXPECT_EQ(ScreenCursor().Start, 6);
  EXPECT_EQ(ScreenCursor().End, 7);
}

TEST_F(CursorTest, SoundsPlayTheirTonesInOrder) {
  struct Sound { void (*Play)(); std::vector<std::pair<int, int>> Tones; };
  const Sound sounds[] = {
      {Beep, {{670, 100}}},
      {LowBuzz, {{50, 500}}},
      {ChimeUp, {{300, 50}, {600, 50}, {900, 50}}},
      {ChimeDown, {{700, 300}, {400, 300}}},
  };
  for (const Sound& s : sounds) {
    // The recording grows across calls, so without this each sound would also show the tones of
    // those before it.
    ScriptClearTones();
    s.Play();
    std::vector<std::pair<int, int>> got;
    for (const ScriptTone& t : ScriptTones()) got.push_back({t.Frequency, t.Milliseconds});
    // Compares the whole list, so an extra, missing or reordered tone fails too.
    EXPECT_EQ(got, s.Tones);
  }
}

}  // namespace
