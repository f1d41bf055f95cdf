// The screen frame under the menus: title bar with version, clock and menu
// file box, the fill pattern, and the centred message line on row 25.
#include "navigator/desktop.h"
#include <cstdio>
#include <cstring>
#include "navigator/blanker.h"
#include "navigator/navigator_state.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/mouse.h"
#include "tui/screen_output.h"

namespace {

const char* const WeekDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One 18-character row of the menu file box: ends, and the fill between them.
void BoxRow(char* row, char left, char fill, char right) {
  row[0] = left;
  memset(row + 1, fill, 16);
  row[17] = right;
  row[18] = 0;
}

void DrawMenuFileBox() {
  char row[19];
  BoxRow(row, '\xC2', '\xC4', '\xC2');
  PutString(34, 1, 0, row, DisplaySettings.DesktopLines);
  BoxRow(row, '\xB3', ' ', '\xB3');
  PutString(34, 2, 0, row, DisplaySettings.DesktopLines);
  BoxRow(row, '\xC1', '\xC4', '\xC1');
  PutString(34, 3, 0, row, DisplaySettings.DesktopLines);
  PrintAt(35, 2, DisplaySettings.DesktopText, "  %-12s  ", MenuFileName);
}

// Any pointer movement, even within one cell, counts as activity.
void NoticeMouseMovement(int32_t now) {
  int16_t x = MouseColumn();
  if (x != LastMouseX) {
    LastMouseX = x;
    LastActivity = now;
  }
  int16_t y = MouseRow();
  if (y != LastMouseY) {
    LastMouseY = y;
    LastActivity = now;
  }
}

bool IdleTooLong(int32_t now) {
  int32_t delay = DisplaySettings.BlankDelay;
  // 0 switches the blanker off. A negative delay (a huge unsigned value in
  // a menu file written by other means) would blank the screen at every tick
  // and lock the station out, so it counts as off too.
  if (delay <= 0) return false;
  // Signed 32-bit difference; wraps like the clock arithmetic of the PC.
  int32_t idle = static_cast<int32_t>(static_cast<uint32_t>(now) -
                                      static_cast<uint32_t>(LastActivity));
  return idle > delay;
}

void DrawClock(int32_t now) {
  DosDateTime t;
  DosLocalTime(now, &t);
  const char* day = (t.WeekDay >= 0 && t.WeekDay < 7) ? WeekDayNames[t.WeekDay] : "???";
  const char* month = (t.Month >= 1 && t.Month <= 12) ? MonthNames[t.Month - 1] : "???";
  char text[32];
  snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4d", day, month, t.Day, t.Hour,
           t.Minute, t.Second, t.Year);
  PutString(54, 2, 0, text, DisplaySettings.DesktopText);
}

}  // namespace

void DrawDesktop() {
  NavigatorState.DesktopShown = true;
  const DisplaySettingsRecord& s = DisplaySettings;
  DrawBox(1, 1, 80, 3, 1, s.DesktopLines);
  ClearBox(1, 1, 80, 3, s.DesktopText);
  char fill[80];
  memset(fill, static_cast<uint8_t>(s.FillChar), sizeof fill);
  for (int16_t row = 4; row <= 24; ++row) PutChars(1, row, 80, fill, s.DesktopFill);
  PutString(1, 25, 80, "", s.DesktopText);
  ClockTick();
  ClockShown = 0;
}

// Idle time runs on a clock that is never set, so a time of day set back
// (or forward) neither holds the blanker off nor starts it.
void NoteActivity() { LastActivity = PcUptime(); }

void ClockTick() {
  int32_t now = DosTime();
  if (now == ClockShown) return;
  if (MouseAvailable) MouseHide();
  ClockShown = now;
  int32_t idleNow = PcUptime();
  if (MouseAvailable) NoticeMouseMovement(idleNow);
  if (IdleTooLong(idleNow)) RunBlanker();
  PutString(4, 2, 0, "Quinmox Version 2.00 by ZELB", DisplaySettings.DesktopText);
  DrawClock(now);
  if (NoEdit == 0) DrawMenuFileBox();
  if (MouseAvailable) MouseShow();
}

void ShowStatus(const char* text) {
  PutString(1, 25, 80, "", DisplaySettings.DesktopText);
  // A text longer than the line is cut to it rather than run past the screen.
  char line[81];
  size_t length = strlen(text);
  if (length > 80) length = 80;
  memcpy(line, text, length);
  line[length] = 0;
  int16_t column = static_cast<int16_t>((80 - static_cast<int>(length)) / 2 + 1);
  PutString(column, 25, 0, line, DisplaySettings.DesktopText);
}

// Drawn on the wait watcher's flow of control while the main one waits on a
// file: it touches nothing but the message line and the clock (no blanker,
// no mouse). Before the first desktop there is only the message line.
void ShowFileWait(PcWaitReason reason, int seconds) {
  char text[81];
  if (reason == PcWaitReason::Lock && DosLockHolder()[0])
    snprintf(text, sizeof text, "Another save of %s (by %s) is in progress: waiting for it to end", MenuFileName,
             DosLockHolder());
  else if (reason == PcWaitReason::Lock)
    snprintf(text, sizeof text, "Another save of %s is in progress: waiting for it to end", MenuFileName);
  else
    snprintf(text, sizeof text, "Waiting for the program folder ... (%d s)", seconds);
  if (!NavigatorState.DesktopShown) {
    PutString(1, 25, 80, "", 0x07);
    PutString(int16_t((80 - int(strlen(text))) / 2 + 1), 25, 0, text, 0x07);
    return;
  }
  ShowStatus(text);
  DrawClock(DosTime());
}
