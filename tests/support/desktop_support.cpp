// Test support: program code run on the scripted PC, whole-screen images.
#include "desktop_support.h"
#include <cstring>
#include <ctime>
#include <list>
#include "platform/pc.h"
#include "support/program_state.h"
#include "support/scripted.h"
#include "shell/globals.h"
#include "navigator/status_line.h"
#include "shell/startup.h"
#include "tui/mouse.h"

namespace {
// A test body reaches the scripted PC through the file-level Body: RunOnMachine stores it,
// ScriptRun calls the plain function BodyEntry, and that sets up display and mouse before calling
// it. Script actions travel as a function plus a pointer into Actions, so they may be cleared only
// when the script no longer needs them. CaptureScreen copies the screen into an image, which is
// compared byte by byte or described cell by cell.
std::function<void()> Body;
// A list keeps the addresses of its elements when it grows; ScriptDo hands such addresses to
// queued script items.
std::list<std::function<void()>> Actions;

void RunAction(void* context) { (*static_cast<std::function<void()>*>(context))(); }

int BodyEntry(int, char**) {
  DisplaySettings = DefaultDisplaySettings;
  NoteActivity();
  if (MouseReset() != 0) {
    MouseAvailable = 1;
    MouseSetPosition(8, 8);
    MouseSetHandler(OnMouseEvent, 0x7E);
  }
  Body();
  return 0;
}
}  // namespace

bool ScreenImage::operator==(const ScreenImage& other) const {
  return memcmp(Bytes, other.Bytes, sizeof Bytes) == 0;
}

ScreenImage CaptureScreen() {
  ScreenImage image;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Two bytes per cell, rows and columns counted from 1: column 3 of row 2 gives (80 + 2) * 2
      // = 164.
      int i = ((row - 1) * 80 + column - 1) * 2;
      image.Bytes[i] = ScreenChar(column, row);
      image.Bytes[i + 1] = ScreenAttr(column, row);
    }
  }
  return image;
}

std::string DescribeDifference(const ScreenImage& expected, const ScreenImage& actual) {
  std::string out;
  int shown = 0;
  // Stops after 8 differing cells to keep the message short. Index 164 prints as (3,2), from 82 %
  // 80 + 1 and 164 / 160 + 1.
  for (int i = 0; i < 4000 && shown < 8; i += 2) {
    if (expected.Bytes[i] == actual.Bytes[i] && expected.Bytes[i + 1] == actual.Bytes[i + 1]) {
      continue;
    }
    char line[96];
    snprintf(line, sizeof line, "(%d,%d) want %02X/%02X got %02X/%02X; ", i / 2 % 80 + 1,
             i / 160 + 1, expected.Bytes[i], expected.Bytes[i + 1], actual.Bytes[i],
             actual.Bytes[i + 1]);
    out += line;
    ++shown;
  }
  return out;
}

int RunOnMachine(const std::function<void()>& body) {
  // Must come before the run: it zeroes DisplaySettings and MouseAvailable, which BodyEntry then
  // fills in.
  ResetProgramState();
  Body = body;
  int status = ScriptRun(BodyEntry, {"C:\\QUINMOX.EXE"});
  // Releases whatever the body captured once the run is over.
  Body = nullptr;
  return status;
}

std::string ClockText(int64_t time) {
  time_t t = static_cast<time_t>(time);
  struct tm tm;
  gmtime_r(&t, &tm);
  char text[64];
  strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &tm);
  return text;
}

std::string ScreenText(int row, int first, int last) {
  // Columns count from 1 and last is included: 3 to 5 becomes substr(2, 3).
  return ScreenRow(row).substr(first - 1, last - first + 1);
}

void ScriptDo(std::function<void()> action) {
  Actions.push_back(std::move(action));
  ScriptCall(RunAction, &Actions.back());
}

void ClearScriptActions() { Actions.clear(); }
