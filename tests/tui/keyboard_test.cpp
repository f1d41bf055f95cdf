// Key codes through the DOS console, the flush of GetKey, RejectKey's
// dropping of keys typed ahead, and their count.
#include <vector>
#include "platform/pc.h"
#include "tui/keyboard.h"
#include "tui_fixture.h"

namespace {

class KeyboardTest : public TuiTest {
 protected:
  // Reads count keys with GetKey(flush) under the script.
  std::vector<int> Read(int count, int16_t flush = 0) {
    std::vector<int> keys;
    EXPECT_EQ(Run([&] {
                for (int i = 0; i < count; ++i) keys.push_back(GetKey(flush));
              }),
              0);
    return keys;
  }
};

TEST_F(KeyboardTest, OrdinaryAndExtendedKeyCodes) {
  const std::vector<int> codes = {
      'a', 'Z', KeyBackspace, KeyTab, KeyEnter, KeyEsc, KeySpace, 0xB1, 255,
      KeyF1, KeyF10, KeyUp, KeyShiftF5, KeyAltF8, KeyCtrlDel, KeyAltX, KeyAltF5,
      1003,   // Ctrl+2: character 0, scan code 3
  };
  for (int code : codes) ScriptKey(code);
  std::vector<int> got = Read(int(codes.size()));
  EXPECT_EQ(got, codes);
  EXPECT_EQ(KeyF1, 1059);
  EXPECT_EQ(KeyUp, 1072);
  EXPECT_EQ(KeyShiftF5, 1088);
  EXPECT_EQ(KeyAltF8, 1111);
  EXPECT_EQ(KeyCtrlDel, 1147);
  EXPECT_EQ(KeyAltX, 1045);
}

TEST_F(KeyboardTest, AZeroCharacterInTheBiosBufferIsAnExtendedKey) {
  // Ctrl+2 as the BIOS stores it: character 0, scan code 3.
  PokeWord(BiosDataSeg, BdaKbdBuffer, 0x0300);
  PokeWord(BiosDataSeg, BdaKbdTail, BdaKbdBuffer + 2);
  EXPECT_EQ(Read(1), std::vector<int>{1003});
}

TEST_F(KeyboardTest, FlushDropsKeysTypedBeforeTheCall) {
  ScriptTypeAhead({'a', 'b', KeyF1});
  ScriptKey('c');
  EXPECT_EQ(Read(1, 1), std::vector<int>{'c'});
  // Without the flush the keys typed ahead come first.
  ScriptTypeAhead({'a', KeyF1});
  ScriptKey('c');
  EXPECT_EQ(Read(3, 0), (std::vector<int>{'a', KeyF1, 'c'}));
}

// However many keys wait (past the BIOS buffer's 15 too), they go without a
// wait for input: the clock moves by the tone alone, and the key typed after
// the beep, at once or a while later, is the next one read.
TEST_F(KeyboardTest, RejectKeyDropsTypeAheadWithoutWaiting) {
  struct Case {
    int Ahead;
    double PauseBeforeNext;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{3, 0.5}, Case{5, 0}, Case{50, 0}}) {
    int ahead = c.Ahead;
    ScriptReset(folder_.Path().c_str());
    std::vector<int> keys;
    for (int i = 0; i < ahead; ++i) keys.push_back(i % 2 ? int(KeyRight) : 'a' + i % 26);
    ScriptTypeAhead(keys);
    if (c.PauseBeforeNext > 0) ScriptWait(c.PauseBeforeNext);
    ScriptKey('n');
    double took = -1;
    int next = 0;
    EXPECT_EQ(Run([&] {
                double before = ScriptClock();
                RejectKey();
                took = ScriptClock() - before;
                next = GetKey(0);
              }),
              0);
    EXPECT_EQ(next, 'n') << ahead;
    ASSERT_EQ(ScriptTones().size(), 1u) << ahead;
    EXPECT_EQ(ScriptTones()[0].Frequency, 670) << ahead;
    EXPECT_EQ(ScriptTones()[0].Milliseconds, 100) << ahead;
    EXPECT_NEAR(took, 0.1, 0.002) << ahead;
  }
}

// Counting the keys typed ahead (as a failed save does before its notice)
// is no status call of its own: the program's next one still finds them at
// once instead of waiting up to a second for more input.
TEST_F(KeyboardTest, CountingKeysTypedAheadLeavesThemReadyAtOnce) {
  ScriptTypeAhead({'x', KeyF2});
  ScriptWait(5);
  int ahead = -1;
  double waited = -1;
  std::vector<int> keys;
  EXPECT_EQ(Run([&] {
              ahead = KeysTypedAhead();
              double before = ScriptClock();
              while (!DosInputStatus()) {}
              waited = ScriptClock() - before;
              keys.push_back(GetKey(0));
              keys.push_back(GetKey(0));
            }),
            0);
  EXPECT_EQ(ahead, 2);
  EXPECT_LT(waited, 0.01);
  EXPECT_EQ(keys, (std::vector<int>{'x', KeyF2}));
}

}  // namespace
