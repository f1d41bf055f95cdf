// Test support for code that runs on the scripted PC outside the main cycle:
// a piece of program code run as the program, and whole-screen images.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// All 4000 bytes of the 80x25 screen, cell by cell (character, attribute).
struct ScreenImage {
  uint8_t Bytes[4000];
  bool operator==(const ScreenImage& other) const;
};
ScreenImage CaptureScreen();
// "" when equal; otherwise the first differing cells, for the failure message.
std::string DescribeDifference(const ScreenImage& expected, const ScreenImage& actual);

// Runs body as the program on the machine ScriptReset/BootFolder prepared: the
// program state reset, default display settings, run mode off. With a mouse
// present it is reset and the program's event handler installed, as start-up
// does. Returns 0 when body returned, or ScriptRun's result (ScriptEnded).
int RunOnMachine(const std::function<void()>& body);

// ScriptCall with any callable; the callables live until ClearScriptActions.
void ScriptDo(std::function<void()> action);
void ClearScriptActions();

// The clock text for a time, formatted independently of the program (UTC).
std::string ClockText(int64_t time);
// Columns first..last of a row.
std::string ScreenText(int row, int first, int last);
