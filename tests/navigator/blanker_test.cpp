// The screen blanker: the moving message, what ends it, what it swallows,
// and the screen and pointer it gives back.
#include "navigator/blanker.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>
#include "support/desktop_support.h"
#include "navigator/desktop.h"
#include "platform/pc/backend.h"
#include "platform/pc.h"
#include "support/program_fixture.h"
#include "shell/startup.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

const char Message[] =
    "     ZELB Quinmox Screen Blanker Active - - Press Any Key to Return to Menu     ";

// The row that shows the message, 0 when none or more than one does, or when
// any other cell is not a blank in black or grey.
int MessageRow() {
  int found = 0;
  for (int row = 1; row <= 25; ++row) {
    if (ScreenRow(row) == Message) {
      if (found) return 0;
      for (int c = 1; c <= 80; ++c) {
        if (ScreenAttr(c, row) != 0x4F) return 0;
      }
      found = row;
      continue;
    }
    for (int c = 1; c <= 80; ++c) {
      uint8_t a = ScreenAttr(c, row);
      if (ScreenChar(c, row) != ' ' || (a != 0x00 && a != 0x07)) return 0;
    }
  }
  return found;
}

// A screen with something in every area: desktop, a panel, a message.
void DrawBusyScreen() {
  DrawDesktop();
  DrawPanel(10, 6, 40, 12, 2, 0x3F, 0x3F, 0x08);
  PutString(12, 8, 0, "Editor", 0x3F);
  PutAttrs(11, 8, 29, 0x0F);
  ShowStatus("Runs the editor");
}

class BlankerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptActions();
    BootFolder(folder, true);
  }

  // A station whose menu file holds root and blanks after delay seconds.
  void WriteStation(bool mouse, int32_t delay, Menu* root) {
    BootFolder(folder, mouse);
    DisplaySettingsRecord s = DefaultDisplaySettings;
    s.BlankDelay = delay;
    WriteMenuFile(folder, "LOCAL.MNU", root, s);
  }

  // Runs the blanker over a busy screen; records the screen before and after
  // and the virtual time at its end.
  int Run() {
    return RunOnMachine([this] {
      DosSetBreakHandler(OnBreak);
      DrawBusyScreen();
      MouseShow();
      before = CaptureScreen();
      if (pressedBefore) {
        MoveMode = MoveButton;
        RightButtonDown = 1;
      }
      RunBlanker();
      after = CaptureScreen();
      endedAt = ScriptClock();
      activityAtEnd = LastActivity;
      timeAtEnd = DosTime();
      moveModeAtEnd = MoveMode;
      rightAtEnd = RightButtonDown;
      breakAtEnd = BreakFlag;
    });
  }

  ProgramFolder folder;
  ScreenImage before{}, after{};
  bool pressedBefore = false;
  double endedAt = 0;
  int32_t activityAtEnd = 0, timeAtEnd = -1;
  int16_t moveModeAtEnd = -1, rightAtEnd = -1, breakAtEnd = -1;
};

TEST_F(BlankerTest, MessageStartsOnRowTwoAndMovesOneRowPerSecond) {
  std::vector<int> rows;
  int hideCount = -1;
  ScriptWait(0.5);
  ScriptDo([&] {
    rows.push_back(MessageRow());
    hideCount = ScriptMouseHideCount();
  });
  for (int i = 0; i < 25; ++i) {
    ScriptWait(1.0);
    ScriptDo([&] { rows.push_back(MessageRow()); });
  }
  ScriptKey('x');
  ASSERT_EQ(0, Run());
  std::vector<int> want;
  for (int k = 0; k <= 25; ++k) want.push_back((k + 1) % 25 + 1);   // 2 ... 25, 1, 2
  EXPECT_EQ(want, rows);
  EXPECT_EQ(1, hideCount) << "pointer hidden while the blanker runs";
  EXPECT_TRUE(before == after) << DescribeDifference(before, after);
  EXPECT_EQ(0, ScriptMouseHideCount()) << "pointer shown again";
  EXPECT_EQ(timeAtEnd, activityAtEnd) << "the idle clock restarts at the end";
}

TEST_F(BlankerTest, WhatEndsItAndWhatDoesNot) {
  struct Case {
    const char* what;
    std::function<void()> event;
    bool ends;
  } cases[] = {
      {"key", [] { ScriptKey('x'); }, true},
      {"extended key", [] { ScriptKey(KeyF1); }, true},
      {"left click", [] { ScriptMouseButton(0, true); ScriptWait(0.5); ScriptMouseButton(0, false); }, true},
      {"right click", [] { ScriptMouseButton(1, true); ScriptWait(0.5); ScriptMouseButton(1, false); }, true},
      {"pointer moved one unit", [] { ScriptMouseMove(8, 9); }, true},
      {"middle click", [] { ScriptMouseButton(2, true); ScriptWait(0.5); ScriptMouseButton(2, false); }, false},
      {"ctrl-break", [] { ScriptCtrlBreak(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootFolder(folder, true);
    ClearScriptActions();
    ScriptWait(2.0);
    c.event();
    ScriptWait(2.0);
    ScriptKey('q');
    ASSERT_EQ(0, Run());
    double started = 1709629507;
    if (c.ends) {
      EXPECT_LT(endedAt - started, 3.0);
    } else {
      EXPECT_GT(endedAt - started, 3.9);
    }
    EXPECT_EQ(MoveNone, moveModeAtEnd) << "a left click is not passed on";
    EXPECT_EQ(0, rightAtEnd) << "a right click is not passed on";
    EXPECT_TRUE(before == after) << DescribeDifference(before, after);
  }
  EXPECT_EQ(1, breakAtEnd) << "Ctrl-Break is left for the navigator";
}

TEST_F(BlankerTest, PressesMadeBeforeItStartedDoNotEndIt) {
  pressedBefore = true;
  ScriptWait(3.0);
  ScriptKey('q');
  ASSERT_EQ(0, Run());
  EXPECT_GT(endedAt - 1709629507, 2.9);
}

TEST_F(BlankerTest, EndingKeyAndTypeAheadAreSwallowed) {
  ScriptWait(2.0);
  ScriptDo([] { ScriptTypeAhead({KeyDown, KeyEnter, 'z'}); });
  ASSERT_EQ(0, Run());
  EXPECT_EQ(PeekWord(BiosDataSeg, BdaKbdHead), PeekWord(BiosDataSeg, BdaKbdTail));
  EXPECT_EQ(0, ScriptPendingItems());
}

// ---- In the running program -------------------------------------------------

// The scripted PC's backend with a note of the virtual time at which each
// wait for input ended, and of the screen at each showing.
class WakeUps : public PcBackend {
 public:
  explicit WakeUps(PcBackend* inner) : inner_(inner) {}
  struct Shown { double At; std::string Clock; bool Blanked; };
  std::vector<double> At;
  std::vector<Shown> Screens;
  void Pump(int waitMs) override {
    inner_->Pump(waitMs);
    if (waitMs != 0) At.push_back(inner_->Now());
  }
  void Present() override { Screens.push_back({Now(), ScreenRow(2).substr(53, 24), MessageRow() != 0}); }
  double Now() override { return inner_->Now(); }
  void LocalTime(int32_t time, DosDateTime* out) override { inner_->LocalTime(time, out); }
  void Speaker(uint16_t frequency) override { inner_->Speaker(frequency); }
  void Delay(uint16_t milliseconds) override { inner_->Delay(milliseconds); }
  void WriteStdout(const char* text) override { inner_->WriteStdout(text); }
  void WriteStderr(const char* text) override { inner_->WriteStderr(text); }
  [[noreturn]] void Exit(int status) override {
    inner_->Exit(status);
    std::abort();   // the inner backend never returns either
  }
  PcBackend* Inner() const { return inner_; }

 private:
  PcBackend* inner_;
};

// Idle at the menu and then in the blanker, the program wakes once a second,
// just past it: the clock shows every second and the blanker starts on the
// second its delay runs out.
TEST_F(BlankerTest, IdleWakesOnceASecondForTheClockAndTheBlanker) {
  Menu* root = NewMenu("", "MAIN MENU");
  root->AddCommand(NewItem("Editor", {"echo editor"}, "Runs the editor"));
  WriteStation(false, 5, root);
  WakeUps wakeUps(PcGetBackend());
  PcSetBackend(&wakeUps);
  ScriptWait(12.0);
  EXPECT_EQ(ScriptEnded, RunQuinmox({"-NOEDIT"}));
  PcSetBackend(wakeUps.Inner());
  const double start = 1709629507;
  std::vector<int> perSecond(12, 0);
  for (double at : wakeUps.At) {
    if (at - start < 1 || at - start >= 12) continue;
    EXPECT_LE(at - std::floor(at), 0.0021) << "woke " << at - start << " s after the start";
    ++perSecond[static_cast<int>(at - start)];
  }
  for (int second = 1; second < 12; ++second) EXPECT_EQ(perSecond[second], 1) << second;
  // Each showing after the first second: a new clock; idle longer than 5 s
  // (the clock's seconds), the blanker from second 6 on.
  std::string lastClock;
  for (const WakeUps::Shown& shown : wakeUps.Screens) {
    if (shown.At - start < 1) continue;
    if (!shown.Blanked) {
      EXPECT_NE(shown.Clock, lastClock) << shown.At - start;
    }
    lastClock = shown.Clock;
    EXPECT_EQ(shown.Blanked, shown.At - start >= 6) << shown.At - start;
  }
}

}  // namespace
