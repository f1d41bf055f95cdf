// Colour picker: the chart of 256 attributes, the mark and its colours, the
// arrow keys with wrap-around, Enter and Esc, and the screen given back.
#include <functional>
#include <list>
#include <string>
#include "platform/pc/backend.h"
#include "platform/term/term_writer.h"
#include "support/vt_screen.h"
#include "tui/colour_picker.h"
#include "tui/keyboard.h"
#include "tui/screen_output.h"
#include "tui_fixture.h"

namespace {

constexpr int16_t X = 15, Y = 4;

class ColourPickerTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    FillPattern();
  }

  int16_t Pick(int16_t attribute) {
    int16_t result = 999;
    EXPECT_EQ(Run([&] { result = ColourPicker(X, Y, attribute); }), 0);
    return result;
  }

  void At(std::function<void()> check) {
    checks_.push_back(std::move(check));
    ScriptCall([](void* c) { (*static_cast<std::function<void()>*>(c))(); }, &checks_.back());
  }

  // The centre of the mark around the sample of (f, b) and its corners.
  static int SampleColumn(int f) { return X + 3 + 3 * f; }
  static int SampleRow(int b) { return Y + 2 + b; }
  static bool MarkedAt(int f, int b) {
    int left = SampleColumn(f), top = SampleRow(b) - 1;
    return ScreenChar(left, top) == 0xDA && ScreenChar(left + 2, top) == 0xBF &&
           ScreenChar(left, top + 2) == 0xC0 && ScreenChar(left + 2, top + 2) == 0xD9 &&
           ScreenChar(left + 1, top + 1) == '*';
  }

  std::list<std::function<void()>> checks_;
};

TEST_F(ColourPickerTest, ChartShowsEveryAttributeAndMarksTheCurrentOne) {
  At([] {
    for (int b = 0; b < 16; ++b)
      for (int f = 0; f < 16; ++f) {
        if (f == 15 && (b == 0 || b == 1 || b == 2)) continue;   // under the mark
        for (int i = 0; i < 3; ++i)
          ASSERT_EQ(ScreenAttr(SampleColumn(f) + i, SampleRow(b)), b * 16 + f) << f << "," << b;
        ASSERT_EQ(Cells(SampleRow(b), SampleColumn(f), SampleColumn(f) + 2), " * ");
      }
    EXPECT_TRUE(MarkedAt(15, 1));
    EXPECT_EQ(ScreenChar(X, Y), 0xDA);                 // the panel's frame
    EXPECT_EQ(ScreenChar(X + 53, Y + 19), 0xD9);
    EXPECT_EQ(ScreenAttr(X + 54, Y + 5), 7);           // its shadow
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(Pick(0x1F), 0x1F);
}

TEST_F(ColourPickerTest, ArrowsWrapAndOtherKeysAreIgnored) {
  ScriptKey(KeyRight);   // foreground 15 -> 0
  At([] { EXPECT_TRUE(MarkedAt(0, 1)); });
  ScriptKey(KeyUp);
  ScriptKey(KeyUp);      // background 1 -> 0 -> 15
  At([] { EXPECT_TRUE(MarkedAt(0, 15)); });
  ScriptKey(KeyDown);    // 15 -> 0
  ScriptKey(KeyLeft);    // 0 -> 15
  for (int key : {int('x'), int(KeyTab), int(KeyF5), int(KeyPgDn)}) ScriptKey(key);
  At([] { EXPECT_TRUE(MarkedAt(15, 0)); });
  ScriptKey(KeyEnter);
  EXPECT_EQ(Pick(0x1F), 0x0F);
}

TEST_F(ColourPickerTest, EscapeReturnsTheValuePassedInAndRestoresTheScreen) {
  std::string before;
  for (int row = 1; row <= 25; ++row) before += ScreenRow(row);
  ScriptKey(KeyDown);
  ScriptKey(KeyRight);
  ScriptKey(KeyEsc);
  EXPECT_EQ(Pick(0x4F), 0x4F);
  std::string after;
  for (int row = 1; row <= 25; ++row) after += ScreenRow(row);
  EXPECT_EQ(after, before);
  EXPECT_EQ(ScreenAttr(X + 10, Y + 10), PatternAttr(X + 10, Y + 10));
}

TEST_F(ColourPickerTest, MarkIsWhiteOnBlackRowsAndBlackElsewhereOnTheCellsBackground) {
  At([] {
    // Background 0, foreground 3: top row over the panel's inside (0x0F),
    // bottom row over background 1.
    int left = SampleColumn(3), top = SampleRow(0) - 1;
    EXPECT_EQ(ScreenAttr(left, top), 0x0F);
    EXPECT_EQ(ScreenAttr(left, top + 1), 0x0F);
    EXPECT_EQ(ScreenAttr(left + 1, top + 2), 0x1F);
  });
  ScriptKey(KeyDown);
  At([] {
    int left = SampleColumn(3), top = SampleRow(1) - 1;
    EXPECT_EQ(ScreenAttr(left + 1, top), 0x00);       // over background 0
    EXPECT_EQ(ScreenAttr(left + 2, top + 1), 0x10);   // beside the sample, background 1
    EXPECT_EQ(ScreenAttr(left + 1, top + 1), 0x13);   // the sample itself is untouched
    EXPECT_EQ(ScreenAttr(left, top + 2), 0x20);
  });
  ScriptKey(KeyUp);      // the cells under the old mark come back
  At([] {
    EXPECT_EQ(ScreenAttr(SampleColumn(3), SampleRow(2)), 0x23);
    EXPECT_EQ(ScreenChar(SampleColumn(3), SampleRow(2)), ' ');
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(Pick(0x03), 0x03);
}

// The chart as a terminal shows it (bright backgrounds on, as the program
// runs): every sample in its own 16-colour foreground and background.
TEST_F(ColourPickerTest, EverySampleShowsItsOwnColoursInATerminal) {
  At([] {
    TermView view;
    view.Cells = PcActivePage();
    view.Blink = false;
    TermWriter writer;
    VtScreen vt;
    vt.Feed(writer.Frame(view, TermOptions()));
    auto ansi = [](int pc) { return (pc & 8) | (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2; };
    for (int b = 0; b < 16; ++b)
      for (int f = 0; f < 16; ++f) {
        if (f == 0 && (b == 1 || b == 2 || b == 3)) continue;   // under the mark
        const VtCell& cell = vt.At(SampleColumn(f), SampleRow(b) - 1);   // 0-based: centre
        ASSERT_EQ(cell.Glyph, U'*') << f << "," << b;
        ASSERT_EQ(cell.Fg, ansi(f)) << f << "," << b;
        ASSERT_EQ(cell.Bg, ansi(b)) << f << "," << b;
        ASSERT_FALSE(cell.Blink);
      }
  });
  ScriptKey(KeyEnter);
  Run([] {
    SetBlink(0);
    ColourPicker(X, Y, 0x20);
  });
}

}  // namespace
