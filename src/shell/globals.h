// The program-wide globals: file names, mode and input flags, the menu tree,
// the display settings and the cycle state. Defined in globals.cpp.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

struct DisplaySettingsRecord {
  int16_t DefaultMenuLines, DefaultMenuTitle, DefaultMenuText, DefaultMenuBar;
  int16_t DesktopLines, DesktopText, DesktopFill, DesktopInput, HelpColour, FillChar;
  int32_t BlankDelay;
};

struct ClipboardRecord {
  MenuNode* Entry;
  int16_t Kind;     // EntryKind; 0 when empty
};

constexpr int MenuPathSize = 1024;

struct CycleStateRecord {
  ClipboardRecord Clipboard;
  char MenuPath[MenuPathSize];
  int16_t ExitAction;
  int16_t SkipStationState;
  int16_t ReplayState, PathDepth, PathPos, SavedIndex;
};

extern char StationName[128];
extern char StationFileName[13];
extern char MenuFileName[13];
extern char StartBatchName[14];
extern char HomeDir[130];
extern int16_t HomeDrive;
extern int16_t NoEdit;
extern int16_t NoReturn;
extern int16_t MouseAvailable;
extern volatile int16_t BreakFlag;
extern volatile int16_t MoveMode;
extern volatile int16_t RightButtonDown;
extern int32_t LastActivity;
extern int32_t ClockShown;
extern int16_t LastMouseX, LastMouseY;
extern Menu* RootMenu;
// A notice for the message line, shown by the navigator's next pass in
// place of the entry description, then cleared (load, save and launch errors).
extern char PendingNotice[81];
extern DisplaySettingsRecord DisplaySettings;
extern CycleStateRecord CycleState;

// The cycle state fields by their own names (references into CycleState).
extern ClipboardRecord& Clipboard;
extern char (&MenuPath)[MenuPathSize];
extern int16_t& ExitAction;
extern int16_t& SkipStationState;
extern int16_t& ReplayState;
extern int16_t& PathDepth;
extern int16_t& PathPos;
extern int16_t& SavedIndex;

// The default display settings of a new menu file.
extern const DisplaySettingsRecord DefaultDisplaySettings;

// Puts every global back to its start-of-process value, destroying a tree
// and clipboard entry left from an earlier run (used by tests that start the
// program more than once in one process).
void ResetProgramState();
