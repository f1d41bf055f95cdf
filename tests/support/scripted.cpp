// The scripted backend for tests: script items handed to the PC one per poll,
// a virtual clock that advances only while the program waits, recorded tones
// and standard output. A run ends by unwinding: the program's exit, or a
// wait for input past the end of the script, throws ScriptRunEnd up to
// ScriptRun, so every destructor on the way runs.
#include "support/scripted.h"
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include "platform/pc/backend.h"

namespace {

struct Item {
  enum Kind { Key, Break, Move, Button, Wait, Call } What;
  int A = 0, B = 0;                     // key code; x, y; button, pressed
  int64_t WaitMs = 0, Deadline = -1;    // a wait's length and, once reached, its end
  void (*Callback)(void*) = nullptr;
  void* Context = nullptr;
};

std::deque<Item> Items;
std::vector<ScriptTone> Tones;
std::string Stdout, Stderr;
int64_t ClockMs = 0;
int64_t WallShiftMs = 0;   // the time of day set away from the clock that runs
bool SpeakerSounding = false;
std::vector<std::string> ArgStore;     // argv of the current run
std::vector<char*> ArgPointers;
bool InRun = false;

// Thrown only by the scripted backend and caught only by ScriptRun.
struct ScriptRunEnd {
  int Status;
};

[[noreturn]] void EndRun(int status) {
  if (!InRun) {
    fprintf(stderr, "scripted PC: program ended (%d) outside ScriptRun\n", status);
    std::abort();
  }
  throw ScriptRunEnd{status};
}

void QueueKeyCode(int code) {
  if (code >= 1 && code <= 255) PcQueueKey(uint8_t(code), 0);
  else if (code >= 1000 && code <= 1255) PcQueueKey(0, uint8_t(code - 1000));
}

void Push(const Item& item) { Items.push_back(item); }


void Deliver(const Item& item) {
  uint16_t buttons, x, y;
  MouseDriverGetPos(&buttons, &x, &y);
  switch (item.What) {
    case Item::Key: QueueKeyCode(item.A); break;
    case Item::Break: PcCtrlBreak(); break;
    case Item::Move: PcMouseInput(item.A, item.B, buttons); break;
    case Item::Button:
      PcMouseInput(x, y, item.B ? (buttons | 1 << item.A) : (buttons & ~(1 << item.A)));
      break;
    case Item::Call: item.Callback(item.Context); break;
    case Item::Wait: break;
  }
}

// Time that passes while the program waits and nothing comes.
void Idle(int waitMs) {
  if (waitMs > 0) ClockMs += waitMs;
  else if (waitMs == 0) ClockMs += 1;
}

// The wait at the head: the clock moves toward its deadline, and the item
// is done once the deadline is reached.
void AdvanceWait(Item& wait, int waitMs) {
  if (wait.Deadline < 0) wait.Deadline = ClockMs + wait.WaitMs;
  int64_t target = waitMs < 0 ? wait.Deadline : ClockMs + (waitMs == 0 ? 1 : waitMs);
  if (ClockMs < wait.Deadline) ClockMs = target < wait.Deadline ? target : wait.Deadline;
  if (ClockMs >= wait.Deadline) Items.pop_front();
}

class ScriptedBackend : public PcBackend {
 public:
  // At most one item per call, only when the program waits, and only once
  // the previous input was taken or the program waits again without taking
  // it (host input keeps flowing while keys wait, as a terminal's does) (a user acts after seeing the screen, so a
  // poll that does not wait, such as draining type-ahead, finds nothing new).
  void Pump(int waitMs) override {
    if (Items.empty()) {
      // Outside a run (a test calling PC services directly) only a wait
      // for input that can never come ends anything.
      if (waitMs < 0 || (waitMs > 0 && InRun)) EndRun(ScriptEnded);
      Idle(waitMs);
    } else if ((!PcInputIdle() && waitMs <= 0) ||
               (waitMs == 0 && Items.front().What != Item::Wait)) {
      Idle(waitMs);
    } else if (Items.front().What == Item::Wait) {
      AdvanceWait(Items.front(), waitMs);
    } else {
      Item item = Items.front();
      Items.pop_front();
      Deliver(item);
    }
  }
  void Present() override {}
  double Now() override { return (ClockMs + WallShiftMs) / 1000.0; }
  double Uptime() override { return ClockMs / 1000.0; }
  void Waited(double seconds) override { ClockMs += int64_t(seconds * 1000); }
  void LocalTime(int32_t time, DosDateTime* out) override {
    time_t t = time;
    tm parts;
    gmtime_r(&t, &parts);
    *out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min, parts.tm_sec, parts.tm_wday};
  }
  void Speaker(uint16_t frequency) override {
    SpeakerSounding = frequency != 0;
    if (SpeakerSounding) Tones.push_back({frequency, 0});
  }
  void Delay(uint16_t milliseconds) override {
    ClockMs += milliseconds;
    if (SpeakerSounding) Tones.back().Milliseconds += milliseconds;
  }
  void WriteStdout(const char* text) override { Stdout += text; }
  void WriteStderr(const char* text) override { Stderr += text; }
  [[noreturn]] void Exit(int status) override { EndRun(status); }
};

ScriptedBackend Scripted;

const uint8_t* Cell(int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 25) return nullptr;
  return PcActivePage() + ((row - 1) * 80 + (column - 1)) * 2;
}

}  // namespace

void ScriptReset(const char* programFolder, int32_t startTime) {
  PcResetMachine();
  PcMountC(programFolder);
  PcSetMousePresent(false);
  PcSetBackend(&Scripted);
  Items.clear();
  Tones.clear();
  Stdout.clear();
  Stderr.clear();
  SpeakerSounding = false;
  ClockMs = int64_t(startTime) * 1000;
  WallShiftMs = 0;
}

void ScriptSetEnv(const char* name, const char* value) { PcSetEnv(name, value); }
void ScriptSetDosVersion(int major, int minor) { PcSetDosVersion(major, minor); }
void ScriptSetMouse(bool present) { PcSetMousePresent(present); }

void ScriptKey(int keyCode) { Push({Item::Key, keyCode}); }

void ScriptText(const char* text) {
  for (const char* p = text; *p; ++p) ScriptKey(uint8_t(*p));
}

void ScriptCtrlBreak() { Push({Item::Break}); }
void ScriptMouseMove(int x, int y) { Push({Item::Move, x, y}); }
void ScriptMouseButton(int button, bool pressed) {
  if (button >= 0 && button <= 2) Push({Item::Button, button, pressed});
}

void ScriptClick(int column, int row, int button) {
  ScriptMouseMove((column - 1) * 8, (row - 1) * 8);
  ScriptMouseButton(button, true);
  ScriptMouseButton(button, false);
}

void ScriptWait(double seconds) {
  Item wait{Item::Wait};
  wait.WaitMs = std::llround(seconds * 1000);
  Push(wait);
}

void ScriptCall(void (*callback)(void*), void* context) {
  Item call{Item::Call};
  call.Callback = callback;
  call.Context = context;
  Push(call);
}

void ScriptTypeAhead(const std::vector<int>& keys) {
  for (int key : keys) QueueKeyCode(key);
}

int ScriptRun(int (*entry)(int, char**), const std::vector<std::string>& args) {
  ArgStore = args;
  ArgPointers.clear();
  for (std::string& a : ArgStore) ArgPointers.push_back(a.data());
  ArgPointers.push_back(nullptr);
  InRun = true;
  int status;
  try {
    status = entry(int(ArgStore.size()), ArgPointers.data());
  } catch (const ScriptRunEnd& end) {
    status = end.Status;
  }
  InRun = false;
  PcCloseOpenFiles();
  return status;
}

uint8_t ScreenChar(int column, int row) {
  const uint8_t* cell = Cell(column, row);
  return cell ? cell[0] : 0;
}

uint8_t ScreenAttr(int column, int row) {
  const uint8_t* cell = Cell(column, row);
  return cell ? cell[1] : 0;
}

std::string ScreenRow(int row) {
  std::string text;
  for (int c = 1; c <= 80; ++c) text += char(ScreenChar(c, row));
  return text;
}

ScriptCursor ScreenCursor() {
  int column, row, start, end;
  PcCursorInfo(&column, &row, &start, &end);
  return {column + 1, row + 1, start, end, (start & 0x20) == 0};
}

ScriptFocus ScreenFocus() {
  int column, row;
  PcFocusInfo(&column, &row);
  return {column + 1, row + 1};
}

bool ScriptBlinkEnabled() { return PcBlinkEnabled(); }
const std::vector<ScriptTone>& ScriptTones() { return Tones; }
void ScriptClearTones() { Tones.clear(); }
const std::string& ScriptStdout() { return Stdout; }
const std::string& ScriptStderr() { return Stderr; }
int ScriptMouseHideCount() { return PcPointerHideCount(); }
bool ScriptMouseHandlerInstalled() { return PcMouseHandlerInstalled(); }
double ScriptClock() { return ClockMs / 1000.0; }
int ScriptPendingItems() { return int(Items.size()); }

void ScriptSetTimeOfDay(double shiftSeconds) { WallShiftMs += int64_t(shiftSeconds * 1000); }
