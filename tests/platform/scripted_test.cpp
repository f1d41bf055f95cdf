// The scripted PC: items one per poll and only after the previous input was
// taken, the virtual clock, tones, runs and their ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "platform/pc/backend.h"
#include "support/scripted.h"

namespace fs = std::filesystem;

namespace {

// A whole number of seconds, so milliseconds counted from here are also milliseconds past a second
// boundary.
constexpr int32_t Start = 1709629507;
// The test programs are lambdas without captures, passed as plain function pointers, so they can
// report only through a global.
std::vector<std::string> Log;

void Note(const std::string& s) { Log.push_back(s); }
// Milliseconds since Start. The added 0.5 rounds, because the difference of two doubles may fall
// just short: 0.9999 ms would otherwise be cut to 0.
std::string Ms() { return std::to_string(int64_t((ScriptClock() - Start) * 1000 + 0.5)); }

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptReset("/tmp", Start);
    Log.clear();
  }
  static int Run(int (*entry)(int, char**)) { return ScriptRun(entry, {"C:\\T.EXE", "-X"}); }
};

TEST_F(Script, KeysComeOneAtATimeAfterThePreviousWasRead) {
  ScriptText("ab");
  // Codes from 1000 up stand for keys without a character. The program reads 1059 as two bytes, 0
  // and then 59, so the three keys need four reads.
  ScriptKey(1059);
  Run([](int, char**) {
    for (int i = 0; i < 3; ++i) DosInputStatus();  // never read: only 'a' arrives
    // A key takes two bytes in the buffer, so a difference of 2 is exactly one waiting key.
    Note(std::to_string(PeekWord(BiosDataSeg, BdaKbdTail) - PeekWord(BiosDataSeg, BdaKbdHead)));
    for (int i = 0; i < 4; ++i) Note(std::to_string(DosConsoleInput()));
    return 0;
  });
  EXPECT_EQ(Log, (std::vector<std::string>{"2", "97", "98", "0", "59"}));
}

TEST_F(Script, ItemsAreTakenInOrderAndTheRunEndsWhenTheyAreUsedUp) {
  ScriptKey('1');
  ScriptCall([](void*) { Note("call"); }, nullptr);
  ScriptKey('2');
  // The return type must be spelled out: the loop never returns, so the lambda would deduce void
  // and not fit Run. The run is ended from within DosConsoleInput once no item is left.
  int status = Run([](int, char**) -> int {
    for (;;) Note(std::string(1, char(DosConsoleInput())));
  });
  EXPECT_EQ(status, ScriptEnded);
  EXPECT_EQ(Log, (std::vector<std::string>{"1", "call", "2"}));
  EXPECT_EQ(ScriptPendingItems(), 0);
}

TEST_F(Script, PressAndReleaseReachTheProgramInSeparatePolls) {
  ScriptSetMouse(true);
  // Cells count from 1 and are 8 units wide and high, so column 3, row 2 arrives as 16,8.
  ScriptClick(3, 2);
  Run([](int, char**) {
    // The reset has to come before the handler is set, because it drops an installed one.
    MouseDriverReset();
    MouseDriverSetHandler([](uint16_t c, uint16_t, uint16_t x, uint16_t y) {
      Note("event " + std::to_string(c) + " " + std::to_string(x) + "," + std::to_string(y));
    }, 0x7E);
    // The handler runs inside DosInputStatus, so an event is logged before the "poll" of the same
    // round: the press in the fourth poll, the release in the sixth.
    for (int i = 0; i < 8; ++i) {
      DosInputStatus();
      Note("poll");
    }
    return 0;
  });
  // Items come only to polls that wait: never to the first poll after input.
  EXPECT_EQ(Log, (std::vector<std::string>{"poll", "poll", "poll", "event 2 16,8", "poll",
                                           "poll", "event 4 16,8", "poll", "poll"}));
}

TEST_F(Script, WaitAdvancesTheClockOnlyAsTheProgramPolls) {
  ScriptWait(2);
  ScriptKey('k');
  Run([](int, char**) {
    DosInputStatus();       // first empty poll: 1 ms
    Note(Ms());
    DosInputStatus();       // then until just past the next whole second (+1 ms)
    Note(Ms());
    while (!DosInputStatus()) {}
    Note(Ms());
    DosConsoleInput();
    return 0;
  });
  EXPECT_EQ(Log[0], "1");
  EXPECT_EQ(Log[1], "1001");  // 1 ms past the next second
  EXPECT_EQ(Log[2], "2000");  // the wait ended at its deadline, the key came next
}

TEST_F(Script, ConsoleInputJumpsToTheEndOfAWait) {
  ScriptWait(90);
  ScriptKey('k');
  Run([](int, char**) {
    // A blocking read makes no polls that could step the clock, so it goes straight from 0 to the
    // deadline at 90000 ms.
    DosConsoleInput();
    Note(Ms());
    return 0;
  });
  EXPECT_EQ(Log, std::vector<std::string>{"90000"});
}

TEST_F(Script, IdlePollsTickOnEverySecond) {
  ScriptWait(5);
  Run([](int, char**) {
    int32_t last = DosTime();
    // More polls than five seconds need; the script may run out and end the program before the
    // loop does.
    for (int i = 0; i < 100; ++i) {
      DosInputStatus();
      if (DosTime() != last) {
        last = DosTime();
        Note(std::to_string(int64_t(ScriptClock() * 1000) % 1000));  // ms past the second
      }
    }
    return 0;
  });
  // The script ends once the wait is over; until then each second was seen
  // within a few milliseconds of its start.
  ASSERT_EQ(Log.size(), 5u);
  for (const std::string& ms : Log) EXPECT_LE(std::stoi(ms), 2);
}

TEST_F(Script, ExitStatusReturnValueAndArguments) {
  EXPECT_EQ(Run([](int argc, char** argv) -> int {
    // argv must end with a null pointer, as in a C main; a "?" in the log would show that it does
    // not.
    Note(std::to_string(argc) + argv[0] + argv[1] + (argv[2] ? "?" : ""));
    PcWriteStdout("QUINMOX: bye\n");
    // Control does not come back from here, so the status reaches Run's caller without a return
    // statement.
    PcExitProcess(2);
  }), 2);
  EXPECT_EQ(Log, std::vector<std::string>{"2C:\\T.EXE-X"});
  EXPECT_EQ(ScriptStdout(), "QUINMOX: bye\n");
  EXPECT_EQ(Run([](int, char**) { return 7; }), 7);
}

TEST_F(Script, BreakItemReachesTheHandler) {
  ScriptCtrlBreak();
  ScriptKey('z');
  Run([](int, char**) {
    // The break is delivered while DosConsoleInput waits. After the handler has returned 1, the
    // same read goes on and yields 'z'.
    DosSetBreakHandler([] {
      Note("break");
      return 1;
    });
    Note(std::string(1, char(DosConsoleInput())));
    return 0;
  });
  EXPECT_EQ(Log, (std::vector<std::string>{"break", "z"}));
}

TEST_F(Script, TonesRecordFrequencyAndTimeOn) {
  SpeakerOn(300);
  PcDelay(50);
  // A new frequency ends the running tone without SpeakerOff, whereas the two delays that follow
  // add up within one tone: 30 + 20 = 50.
  SpeakerOn(600);
  PcDelay(30);
  PcDelay(20);
  SpeakerOff();
  PcDelay(1000);  // silence is not a tone
  ASSERT_EQ(ScriptTones().size(), 2u);
  EXPECT_EQ(ScriptTones()[0].Frequency, 300);
  EXPECT_EQ(ScriptTones()[0].Milliseconds, 50);
  EXPECT_EQ(ScriptTones()[1].Frequency, 600);
  EXPECT_EQ(ScriptTones()[1].Milliseconds, 50);
  EXPECT_EQ(Ms(), "1100");
  ScriptClearTones();
  EXPECT_TRUE(ScriptTones().empty());
}

TEST_F(Script, FilesLeftOpenAreClosedWhenTheProgramEnds) {
  char pattern[] = "/tmp/qmxscript.XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern must be a writable array.
  std::string folder = mkdtemp(pattern);
  // Replaces the folder given in SetUp, and must come before the run that creates the file there.
  ScriptReset(folder.c_str());
  Run([](int, char**) -> int {
    // Left open on purpose: the text may still sit in the stdio buffer and reaches the disk only
    // when the file is closed.
    FILE* f = DosOpenFile("out.txt", "wb");
    fputs("written", f);
    PcExitProcess(0);
  });
  // The program's "out.txt" appears in the host folder under its upper-case DOS name.
  std::ifstream in(folder + "/OUT.TXT");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "written");
  fs::remove_all(folder);
}

TEST_F(Script, TypeAheadFillsTheBufferAtOnce) {
  ScriptTypeAhead({'a', 1072, 'b'});
  // Three keys of two bytes each are there without any poll. Byte 3 is the second key's scan code,
  // 72 = 0x48.
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaKbdTail) - PeekWord(BiosDataSeg, BdaKbdHead), 6);
  EXPECT_EQ(PeekByte(BiosDataSeg, BdaKbdBuffer + 3), 0x48);
}

TEST_F(Script, ScreenInspection) {
  const char* text = "Quinmox";
  // Seven letters from 0-based column 73 end exactly in the last column, 79, of the bottom row.
  for (int i = 0; text[i]; ++i) {
    PokeByte(0xB800, uint16_t((24 * 80 + 73 + i) * 2), uint8_t(text[i]));
    PokeByte(0xB800, uint16_t((24 * 80 + 73 + i) * 2 + 1), 0x1F);
  }
  EXPECT_EQ(ScreenRow(25).substr(73), "Quinmox");
  EXPECT_EQ(ScreenChar(74, 25), 'Q');
  EXPECT_EQ(ScreenAttr(80, 25), 0x1F);
  EXPECT_EQ(ScreenChar(81, 25), 0);  // outside the screen
  EXPECT_EQ(ScreenChar(1, 0), 0);
}

}  // namespace
