// The screen frame: title bar with clock, menu file box, fill, message line.
#pragma once

void DrawDesktop();
void ClockTick();
void ShowStatus(const char* text);
