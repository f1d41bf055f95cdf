// The desktop's message line and title-bar clock, which the editor's dialogs
// and tools keep up to date while they hold the keyboard.
#pragma once

void ClockTick();
// The user acted now: the blanker's idle time starts again.
void NoteActivity();
void ShowStatus(const char* text);
