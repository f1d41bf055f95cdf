// The desktop's message line and title-bar clock, which the editor's dialogs
// and tools keep up to date while they hold the keyboard.
#pragma once

void ClockTick();
void ShowStatus(const char* text);
