// What the main cycle offers the navigator and the editor below it: a
// rebuild of the screen, another menu file, the single exit path, the launch
// batch file and the path of open submenus that a launch carries.
#pragma once
#include <cstdint>

class CommandItem;

// Leave the navigator and draw the desktop and the open submenus again.
void RequestRebuild();
// Leave the navigator and load MenuFileName afresh, starting at its root
// menu with an empty clipboard and path (the menu file picker's pick).
void RequestMenuLoad();
[[noreturn]] void ExitProgram(int code, const char* message);

int WriteLaunchBatch(const CommandItem* item);   // 0, or -1 when it could not be written whole
// After a launch batch file could not be written: the notice that says so,
// or that another user's file holds the station's name.
void DescribeLaunchFailure(char* out, int size);

// The chain of open submenus (MenuPath): one index a level.
void PushPath(int16_t index);
int16_t PopPath();
int16_t PeekPath();
