// Start-up, command line, the main cycle and the single exit path.
#pragma once
#include <cstdint>

int QuinmoxMain(int argc, char** argv);   // program entry; ends through ExitProgram
void ParseCommandLine(int argc, char** argv);
void LoadMenuFile();
[[noreturn]] void ExitProgram(int code, const char* message);
void RequestRebuild();
// Leave the navigator and load MenuFileName afresh, starting at its root
// menu with an empty clipboard and path (the menu file picker's pick).
void RequestMenuLoad();
int OnBreak();
void OnMouseEvent(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y);

// Line 0, 1 or 2 of the exit banner (54 characters each).
const char* ExitBannerLine(int index);
