// End-to-end chart for the terminal backend: every code page 437 glyph and
// every foreground/background pair on the 80x25 screen, a visible cursor,
// and a log line for each key (character, or 1000 + scan code), mouse event
// and break that arrives. Esc twice in a row ends it.
// Usage: qmx_chart LOGFILE
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/boot.h"
#include "platform/pc.h"

namespace {

FILE* Log = nullptr;
int Keys = 0;

void LogLine(const char* text) {
  if (Log == nullptr) return;
  std::fputs(text, Log);
  std::fputc('\n', Log);
  std::fflush(Log);
}

int OnBreak() {
  LogLine("BREAK");
  return 1;                       // keep running
}

void OnMouse(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y) {
  char line[64];
  std::snprintf(line, sizeof line, "MOUSE %u %u %u %u", conditions, buttons, x, y);
  LogLine(line);
}

void Put(int column, int row, uint8_t ch, uint8_t attr) {
  uint8_t* cell = FarPtr(0xB800, static_cast<uint16_t>((row * 80 + column) * 2));
  cell[0] = ch;
  cell[1] = attr;
}

void Text(int column, int row, const char* text, uint8_t attr) {
  for (int i = 0; text[i] != 0; ++i) Put(column + i, row, static_cast<uint8_t>(text[i]), attr);
}

void Clear() {
  for (int i = 0; i < 80 * 25; ++i) Put(i % 80, i / 80, ' ', 0x07);
}

const char kHex[] = "0123456789ABCDEF";

// Left: glyphs 0x00-0xFF, row = high digit, column = low digit. Right: one
// pair of cells per colour, row = background, column = foreground.
void Draw() {
  Clear();
  for (int column = 0; column < 80; ++column) Put(column, 0, ' ', 0x1F);
  Text(1, 0, "QMX CHART - every key is logged; Esc Esc ends", 0x1F);
  for (int i = 0; i < 16; ++i) {
    Put(3 + i * 2, 1, static_cast<uint8_t>(kHex[i]), 0x0E);
    Put(1, 2 + i, static_cast<uint8_t>(kHex[i]), 0x0E);
    for (int lo = 0; lo < 16; ++lo) Put(3 + lo * 2, 2 + i, static_cast<uint8_t>(i * 16 + lo), 0x07);
  }
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      uint8_t attr = static_cast<uint8_t>(bg << 4 | fg);
      Put(42 + fg * 2, 2 + bg, static_cast<uint8_t>(kHex[fg]), attr);
      Put(43 + fg * 2, 2 + bg, 0xFE, attr);
    }
  }
  Text(1, 19, "Last key:", 0x0F);
  Text(1, 21, "Cursor:", 0x0F);
}

void ShowLast(int code) {
  char text[32];
  std::snprintf(text, sizeof text, "%-8d", code);
  Text(11, 19, text, 0x0A);
}

int ReadKey() {
  int c = DosConsoleInput();
  return c != 0 ? c : 1000 + DosConsoleInput();
}

[[noreturn]] void End(const char* logName) {
  Clear();
  BiosSetBlink(1);
  char text[80];
  std::snprintf(text, sizeof text, "qmx_chart: ended after %d keys", Keys);
  Text(0, 0, text, 0x07);
  BiosSetCursorPos(0, 2, 0);
  std::snprintf(text, sizeof text, "qmx_chart: log in %s\n", logName);
  PcWriteStdout(text);
  LogLine("END");
  PcExitProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  int dosArgc = 0;
  char** dosArgv = nullptr;
  PcBootTerminal(argc, argv, &dosArgc, &dosArgv);
  const char* logName = dosArgc > 1 ? dosArgv[1] : "qmx_chart.log";
  Log = std::fopen(logName, "a");
  char line[64];
  std::snprintf(line, sizeof line, "PID %d", static_cast<int>(getpid()));
  LogLine(line);
  DosSetBreakHandler(OnBreak);
  BiosSetBlink(0);
  Draw();
  BiosSetCursorShape(6, 7);
  BiosSetCursorPos(0, 21, 9);
  if (MouseDriverReset() == 0xFFFF) {
    MouseDriverSetHandler(OnMouse, 0x7F);
    MouseDriverShow();
    LogLine("MOUSE ON");
  }
  LogLine("READY");
  for (int last = 0;;) {
    if (!DosInputStatus()) continue;            // waits briefly; never spins
    int code = ReadKey();
    ++Keys;
    std::snprintf(line, sizeof line, "%d", code);
    LogLine(line);
    ShowLast(code);
    if (code == 27 && last == 27) End(logName);
    last = code;
  }
}
