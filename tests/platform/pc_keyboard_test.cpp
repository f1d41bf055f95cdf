// The BIOS keyboard buffer, its host queue, DOS console input and status,
// Ctrl-Break delivery and the idle rule of the status poll.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/pc/backend.h"
#include "support/scripted.h"

namespace {

int BufferedKeys() {
  int head = PeekWord(BiosDataSeg, BdaKbdHead), tail = PeekWord(BiosDataSeg, BdaKbdTail);
  return ((tail - head + 32) % 32) / 2;
}

std::vector<int> ReadBytes(int n) {
  std::vector<int> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(DosConsoleInput());
  return bytes;
}

std::vector<int> Got;  // what an entry read, for checks after the run

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptReset("/nonexistent-qmx-folder");
    Got.clear();
  }
};

TEST_F(Keyboard, ExtendedKeysGiveZeroThenTheScanCode) {
  PcQueueKey('a', 0x1E);
  PcQueueKey(0, 0x3B);     // F1
  PcQueueKey(0xE0, 0x48);  // grey Up of the enhanced keyboard
  PcQueueKey(0xE0, 0);     // the character 0xE0 itself
  PcQueueKey(0, 0x03);     // Ctrl+2: character 0
  PcQueueKey('z', 0);
  EXPECT_EQ(ReadBytes(9), (std::vector<int>{'a', 0, 0x3B, 0, 0x48, 0xE0, 0, 0x03, 'z'}));
  EXPECT_TRUE(PcInputIdle());
}

TEST_F(Keyboard, StatusSeesThePendingScanByte) {
  PcQueueKey(0, 0x50);
  EXPECT_NE(DosInputStatus(), 0);
  EXPECT_EQ(DosConsoleInput(), 0);
  EXPECT_NE(DosInputStatus(), 0);  // buffer empty, but the scan byte waits
  EXPECT_EQ(DosConsoleInput(), 0x50);
}

TEST_F(Keyboard, PasteLongerThanTheBufferArrivesWhole) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  for (char c : text) PcQueueKey(uint8_t(c), 0);
  EXPECT_EQ(BufferedKeys(), 15);  // one slot always stays free
  std::string got;
  for (size_t i = 0; i < text.size(); ++i) got += char(DosConsoleInput());
  EXPECT_EQ(got, text);
  EXPECT_EQ(BufferedKeys(), 0);
}

// A flood past the host queue: the first 15 + 8192 keys are kept in order,
// the rest dropped with the error tone, at most once a second.
TEST_F(Keyboard, FloodPastTheHostQueueIsDroppedWithOneTonePerSecond) {
  for (int i = 0; i < 20000; ++i) PcQueueKey(uint8_t('a' + i % 26), 0);
  ASSERT_EQ(ScriptTones().size(), 1u);
  EXPECT_EQ(ScriptTones()[0].Frequency, 900);
  EXPECT_EQ(ScriptTones()[0].Milliseconds, 50);
  PcDelay(900);                     // still within the second of the tone
  PcQueueKey('!', 0);
  EXPECT_EQ(ScriptTones().size(), 1u);
  PcDelay(100);
  PcQueueKey('!', 0);
  EXPECT_EQ(ScriptTones().size(), 2u);
  int kept = 0;
  bool inOrder = true;
  while (!PcInputIdle()) inOrder &= DosConsoleInput() == 'a' + kept++ % 26;
  EXPECT_EQ(kept, 15 + 8192);
  EXPECT_TRUE(inOrder);
  PcQueueKey('z', 0);               // room again
  EXPECT_EQ(DosConsoleInput(), 'z');
}

TEST_F(Keyboard, BufferWrapsAroundItsEnd) {
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 7; ++i) PcQueueKey(uint8_t('a' + i), 0);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(DosConsoleInput(), 'a' + i);
  }
  int head = PeekWord(BiosDataSeg, BdaKbdHead);
  EXPECT_GE(head, 0x1E);
  EXPECT_LT(head, 0x3E);
}

TEST_F(Keyboard, FlushByHeadTailPokeDropsTypeAhead) {
  ScriptTypeAhead({'a', 'b', 'c'});
  ScriptKey('x');
  ScriptRun([](int, char**) {
    PokeWord(BiosDataSeg, BdaKbdHead, 0x1E);  // what GetKey(1) does
    PokeWord(BiosDataSeg, BdaKbdTail, 0x1E);
    Got.push_back(DosConsoleInput());
    return 0;
  }, {"C:\\T.EXE"});
  EXPECT_EQ(Got, std::vector<int>{'x'});
}

TEST_F(Keyboard, HeadOrTailPokedOutOfTheBufferMeansEmpty) {
  PcQueueKey('a', 0);
  PokeWord(BiosDataSeg, BdaKbdHead, 0x0005);
  EXPECT_TRUE(PcInputIdle());
  PcQueueKey('b', 0);
  EXPECT_EQ(DosConsoleInput(), 'b');
}

// Break delivery: a handler that counts and answers as told.
int Breaks = 0;
int Answer = 1;
int CountBreak() {
  ++Breaks;
  return Answer;
}

TEST_F(Keyboard, BreakReachesTheHandlerAtTheNextConsoleCheck) {
  Breaks = 0;
  Answer = 1;
  DosSetBreakHandler(CountBreak);
  PcCtrlBreak();
  EXPECT_EQ(Breaks, 0);
  EXPECT_EQ(DosInputStatus(), 0);
  EXPECT_EQ(Breaks, 1);
  EXPECT_EQ(DosInputStatus(), 0);
  EXPECT_EQ(Breaks, 1);  // delivered once
  PcCtrlBreak();
  PcQueueKey('k', 0);
  EXPECT_EQ(DosConsoleInput(), 'k');
  EXPECT_EQ(Breaks, 2);
}

TEST_F(Keyboard, BreakWithoutHandlerIsDropped) {
  Breaks = 0;
  PcCtrlBreak();
  DosInputStatus();
  DosSetBreakHandler(CountBreak);
  DosInputStatus();
  EXPECT_EQ(Breaks, 0);
  EXPECT_TRUE(PcInputIdle());
}

TEST_F(Keyboard, HandlerRefusingTheBreakEndsTheProgramWithStatus3) {
  Breaks = 0;
  Answer = 0;
  ScriptCtrlBreak();
  int status = ScriptRun([](int, char**) {
    DosSetBreakHandler(CountBreak);
    DosConsoleInput();
    return 0;
  }, {"C:\\T.EXE"});
  EXPECT_EQ(status, 3);
  EXPECT_EQ(Breaks, 1);
}

// A backend that records what the PC asks of it, on a clock the test sets.
class Recorder : public PcBackend {
 public:
  std::string Log;
  double Clock = 100.0;
  std::vector<std::pair<uint8_t, uint8_t>> Input;  // handed in by the next Pump
  void Pump(int waitMs) override {
    Log += "P" + std::to_string(waitMs) + " ";
    for (auto k : Input) PcQueueKey(k.first, k.second);
    Input.clear();
  }
  void Present() override { Log += "S "; }
  double Now() override { return Clock; }
  void LocalTime(int32_t, DosDateTime*) override {}
  void Speaker(uint16_t) override {}
  void Delay(uint16_t) override {}
  void WriteStdout(const char*) override {}
  [[noreturn]] void Exit(int) override { std::abort(); }
};

class IdleRule : public Keyboard {
 protected:
  void SetUp() override {
    Keyboard::SetUp();
    PcSetBackend(&rec);
  }
  void TearDown() override { PcSetBackend(nullptr); }
  Recorder rec;
};

TEST_F(IdleRule, FirstEmptyPollReturnsAtOnceFurtherOnesShowThenWait) {
  DosInputStatus();
  EXPECT_EQ(rec.Log, "P0 ");
  rec.Log.clear();
  DosInputStatus();
  DosInputStatus();
  EXPECT_EQ(rec.Log, "S P1001 S P1001 ");
}

// One wake-up a second, just past the second, where the clock and the
// blanker act.
TEST_F(IdleRule, WaitEndsJustPastTheNextWholeSecond) {
  const struct { double now; int wait; } cases[] = {
      {100.0, 1001}, {100.75, 251}, {100.9, 101}, {100.999, 2}, {100.5, 501}, {100.0004, 1001},
  };
  DosInputStatus();
  for (const auto& c : cases) {
    rec.Clock = c.now;
    rec.Log.clear();
    DosInputStatus();
    EXPECT_EQ(rec.Log, "S P" + std::to_string(c.wait) + " ") << c.now;
  }
}

TEST_F(IdleRule, AnyInputMakesTheNextEmptyPollQuickAgain) {
  DosInputStatus();
  DosInputStatus();
  rec.Input = {{'a', 0}};
  EXPECT_NE(DosInputStatus(), 0);  // the key came during the wait
  EXPECT_EQ(DosConsoleInput(), 'a');
  rec.Log.clear();
  DosInputStatus();
  EXPECT_EQ(rec.Log, "P0 ");
  PcSetMousePresent(true);
  PcMouseInput(8, 8, 0);
  rec.Log.clear();
  DosInputStatus();
  EXPECT_EQ(rec.Log, "P0 ");
}

TEST_F(IdleRule, ConsoleInputShowsTheScreenThenWaitsForInput) {
  rec.Input = {{'q', 0}};
  EXPECT_EQ(DosConsoleInput(), 'q');
  EXPECT_EQ(rec.Log, "S P-1 ");
}

}  // namespace
