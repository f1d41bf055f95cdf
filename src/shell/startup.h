// Start-up: the program's entry, its command line and menu file load, and
// the Ctrl-Break and mouse event handlers it installs.
#pragma once
#include <cstdint>

int QuinmoxMain(int argc, char** argv);   // program entry; ends through ExitProgram
void ParseCommandLine(int argc, char** argv);
void LoadMenuFile();
int OnBreak();
void OnMouseEvent(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y);
