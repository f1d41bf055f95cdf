// Pick list: adding, sorting and reading items; Select's keys, scrolling,
// paging, scroll marks, letter search, hot keys and the screen given back.
#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <vector>
#include "tui/keyboard.h"
#include "tui/pick_list.h"
#include "tui_fixture.h"

namespace {

constexpr int16_t L = 32, T = 5, W = 14, H = 16;
constexpr int16_t Frame = 0x4F, Text = 0x4E, Bar = 0x30, Shadow = 8;

class PickListTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    FillPattern();
  }

  // A list of the numbers first..last as three-digit texts.
  static PickList* Numbers(int count) {
    PickList* list = new PickList(L, T, W, H);
    char text[12];
    for (int i = 0; i < count; ++i) {
      snprintf(text, sizeof text, "%03d", i);
      list->Add(-1, text);
    }
    return list;
  }

  static PickList* Named(const std::vector<const char*>& names) {
    PickList* list = new PickList(L, T, W, H);
    for (const char* n : names) list->Add(-1, n);
    return list;
  }

  // Runs the list from index with the queued keys; returns Run's result.
  int16_t RunList(PickList* list, int16_t index) {
    int16_t result = 999;
    EXPECT_EQ(Run([&] { result = list->Run(index, Frame, Text, Bar, Shadow); }), 0);
    return result;
  }

  // A look at the screen when the list asks for its next key.
  void At(std::function<void()> check) {
    checks_.push_back(std::move(check));
    ScriptCall([](void* c) { (*static_cast<std::function<void()>*>(c))(); }, &checks_.back());
  }

  static std::string Item(int row) { return Cells(T + 1 + row, L + 1, L + W); }
  // The row of the window whose cells show the bar, -1 for none.
  static int BarRow() {
    for (int r = 0; r < H; ++r)
      if (ScreenAttr(L + 1, T + 1 + r) == Bar && ScreenAttr(L + W, T + 1 + r) == Bar) return r;
    return -1;
  }
  // The first item shown, as a number.
  static int FirstShown() { return std::stoi(Item(0)); }

  // Every character and attribute of the screen.
  static std::string Snapshot() {
    std::string all;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        all += char(ScreenChar(column, row));
        all += char(ScreenAttr(column, row));
      }
    return all;
  }

  std::list<std::function<void()>> checks_;
};

TEST_F(PickListTest, ShortListWrapsAtBothEndsWithoutScrollMarks) {
  PickList* list = Named({"ONE", "TWO", "THREE", "FOUR", "FIVE"});
  ScriptKey(KeyUp);
  At([] {
    EXPECT_EQ(BarRow(), 4);
    EXPECT_EQ(ScreenChar(L + W + 1, T), 0xBF);
    EXPECT_EQ(ScreenChar(L + W + 1, T + H + 1), 0xD9);
    EXPECT_EQ(Item(5), std::string(W, ' '));
  });
  ScriptKey(KeyDown);
  At([] { EXPECT_EQ(BarRow(), 0); });
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 0), 1);
  delete list;
}

TEST_F(PickListTest, LongListStartsWithTheRequestedItemOnTheLastRow) {
  PickList* list = Numbers(256);
  At([] {
    EXPECT_EQ(FirstShown(), 185);
    EXPECT_EQ(Item(15), "200           ");
    EXPECT_EQ(BarRow(), 15);
    EXPECT_EQ(ScreenChar(L + W + 1, T), 0x1E);
    EXPECT_EQ(ScreenChar(L + W + 1, T + H + 1), 0x1F);
    EXPECT_EQ(ScreenAttr(L + W + 1, T), Frame);
    EXPECT_EQ(ScreenAttr(L + W + 3, T + 3), Shadow);
  });
  ScriptKey(KeyDown);   // on the last row: the window scrolls one line
  At([] {
    EXPECT_EQ(FirstShown(), 186);
    EXPECT_EQ(Item(15).substr(0, 3), "201");
    EXPECT_EQ(BarRow(), 15);
  });
  ScriptKey(KeyEnd);
  At([] {
    EXPECT_EQ(FirstShown(), 240);
    EXPECT_EQ(Item(15).substr(0, 3), "255");
    EXPECT_EQ(BarRow(), 15);
  });
  ScriptKey(KeyDown);   // at the last item of a long list: nothing
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 200), 255);
  delete list;
}

TEST_F(PickListTest, UpScrollsAtTheTopRowAndStopsAtTheFirstItem) {
  PickList* list = Numbers(256);
  for (int i = 0; i < 16; ++i) ScriptKey(KeyUp);   // 5..20, bar on 20: to row 0, then scroll
  At([] {
    EXPECT_EQ(FirstShown(), 4);
    EXPECT_EQ(Item(1).substr(0, 3), "005");
    EXPECT_EQ(BarRow(), 0);
  });
  ScriptKey(KeyHome);
  ScriptKey(KeyDown);
  ScriptKey(KeyUp);
  ScriptKey(KeyUp);     // at item 0 of a long list: nothing
  At([] {
    EXPECT_EQ(FirstShown(), 0);
    EXPECT_EQ(BarRow(), 0);
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 20), 0);
  delete list;
}

TEST_F(PickListTest, PagingStopsAtBothEndsWithTheBarOnItsRow) {
  PickList* list = Numbers(256);
  ScriptKey(KeyPgUp);   // 230..245 -> 214..229, the bar stays on the last row
  At([] {
    EXPECT_EQ(FirstShown(), 214);
    EXPECT_EQ(BarRow(), 15);
  });
  ScriptKey(KeyPgDn);
  ScriptKey(KeyPgDn);   // stops with the last item on the last row
  At([] {
    EXPECT_EQ(FirstShown(), 240);
    EXPECT_EQ(BarRow(), 15);
  });
  ScriptKey(KeyHome);
  for (int i = 0; i < 3; ++i) ScriptKey(KeyDown);
  ScriptKey(KeyPgDn);
  ScriptKey(KeyPgDn);
  At([] {
    EXPECT_EQ(FirstShown(), 32);
    EXPECT_EQ(BarRow(), 3);
  });
  ScriptKey(KeyPgUp);
  ScriptKey(KeyPgUp);
  ScriptKey(KeyPgUp);   // stops at item 0, the bar still on row 3
  At([] {
    EXPECT_EQ(FirstShown(), 0);
    EXPECT_EQ(BarRow(), 3);
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 245), 3);
  delete list;
}

TEST_F(PickListTest, LetterSearchFindsTheNextMatchAndWraps) {
  PickList* list = Named({"ADMIN.MNU", "MAIL.MNU", "LOCAL.MNU", "MENU.MNU", "TEST.MNU", "lower"});
  struct Case { int Key, Expect; };
  for (Case c : {Case{'M', 1}, {'m', 3}, {'M', 1}, {'X', 1}, {'l', 2}, {'T', 4}, {1072, 3}}) {
    ScriptKey(c.Key);
    int want = c.Expect;
    At([want] { EXPECT_EQ(BarRow(), want); });
  }
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 0), 3);
  delete list;
}

TEST_F(PickListTest, LetterSearchInALongListStepsTheBarDown) {
  PickList* list = new PickList(L, T, W, H);
  char text[8];
  for (int i = 0; i < 29; ++i) {
    snprintf(text, sizeof text, "A%02d", i);
    list->Add(-1, text);
  }
  list->Add(-1, "BETA");
  ScriptKey('b');   // item 29: on the last row, 14..29 shown
  At([] {
    EXPECT_EQ(Item(0).substr(0, 3), "A14");
    EXPECT_EQ(BarRow(), 15);
  });
  ScriptKey('a');   // wraps to the top: item 0
  At([] {
    EXPECT_EQ(Item(0).substr(0, 3), "A00");
    EXPECT_EQ(BarRow(), 0);
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 0), 0);
  delete list;
}

TEST_F(PickListTest, HotKeysEscapeAndTheScreenGivenBack) {
  FillPattern();
  const std::string before = Snapshot();
  PickList* list = Named({"ALPHA", "BETA", "SPACE"});
  EXPECT_EQ(list->AddHotKey(' ', 9999), 0);
  EXPECT_EQ(list->AddHotKey('S', 7), 1);
  ScriptKey(' ');
  EXPECT_EQ(RunList(list, 0), 9999);
  EXPECT_EQ(Snapshot(), before);
  ScriptKey('S');   // the letter search moves the bar first, then the hot key
  EXPECT_EQ(RunList(list, 0), 7);
  EXPECT_EQ(list->GetCurrent(), 2);
  ScriptKey(KeyDown);
  ScriptKey(KeyEsc);
  EXPECT_EQ(RunList(list, 0), -1);
  EXPECT_EQ(Snapshot(), before);
  for (int i = 2; i < 100; ++i) list->AddHotKey(1000 + i, i);
  EXPECT_EQ(list->AddHotKey(2000, 1), -1);
  delete list;
}

TEST_F(PickListTest, EmptyListDrawsNothing) {
  const std::string before = Snapshot();
  PickList* list = new PickList(L, T, W, H);
  EXPECT_EQ(RunList(list, 0), -2);
  EXPECT_EQ(Snapshot(), before);
  delete list;
}

TEST_F(PickListTest, NegativeOrLateStartIndexStartsAtTheTop) {
  PickList* list = Numbers(20);
  for (int16_t start : {-5, 20, 300}) {
    ScriptKey(KeyEnter);
    EXPECT_EQ(RunList(list, start), 0) << start;
  }
  delete list;
}

TEST_F(PickListTest, AddGetTextAndSort) {
  PickList list(L, T, 5, H);
  EXPECT_EQ(list.Add(-1, "BB"), 0);
  EXPECT_EQ(list.Add(0, "CC"), 0);      // inserted before BB
  EXPECT_EQ(list.Add(5, "XX"), -1);     // beyond the end
  EXPECT_EQ(list.Add(2, "AAAAAAAA"), 2);   // longer than the width: kept whole
  char text[6];
  EXPECT_EQ(list.GetText(0, text), 0);
  EXPECT_STREQ(text, "CC");
  EXPECT_EQ(list.GetText(3, text), -1);
  list.Sort(2);
  EXPECT_EQ(list.GetText(0, text), 0);
  EXPECT_STREQ(text, "CC");
  list.Sort(1);
  list.SetCurrent(2);
  EXPECT_STREQ(list.CurrentText(), "AAAAAAAA");
  list.Sort(0);
  list.SetCurrent(0);
  EXPECT_STREQ(list.CurrentText(), "AAAAAAAA");
  EXPECT_EQ(list.GetText(0, text), 0);
  EXPECT_STREQ(text, "AAAAA");          // the caller's buffer holds width + 1
  for (int i = 0; i < 30; ++i) list.Add(-1, "ZZ");   // grows past its first slots
  EXPECT_EQ(list.GetText(32, text), 32);
}

TEST_F(PickListTest, ALongTextIsCutOnScreen) {
  PickList* list = Named({"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "B"});
  At([] {
    EXPECT_EQ(Item(0), "ABCDEFGHIJKLMN");
    EXPECT_EQ(ScreenChar(L + W + 1, T + 1), 0xB3);   // the frame stays
  });
  ScriptKey(KeyEnter);
  EXPECT_EQ(RunList(list, 0), 0);
  delete list;
}

}  // namespace
