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

// What the main cycle does when the navigator returns.
enum ExitActionKind : int16_t {
  ExitNone = 0,      // keep navigating
  ExitRebuild = 1,   // draw again and reopen the open submenus (RequestRebuild)
  ExitReload = 2,    // load MenuFileName afresh
  ExitEnd = 4,       // end with status 1 (Alt+X)
};

// Where a replay of the submenu path stands.
enum ReplayStateKind : int16_t {
  ReplayNone = 0,       // no replay
  ReplayOpening = 1,    // reopening; the submenu at PathDepth is already on the path
  ReplayLastMenu = 2,   // reached its last menu, whose highlight goes to SavedIndex
};

// The left button as the mouse handler keeps it, or the menu move's keyboard mode.
enum MoveModeKind : int16_t {
  MoveNone = 0,       // released
  MoveButton = 1,     // pressed
  MoveKeyboard = 2,   // the navigator asks the menu move for the arrow keys (Tab)
};

struct ClipboardRecord {
  MenuNode* Entry;
  int16_t Kind;     // EntryKind; 0 when empty
};

constexpr int MenuPathSize = 1024;

struct CycleStateRecord {
  ClipboardRecord Clipboard;
  char MenuPath[MenuPathSize];
  ExitActionKind ExitAction;
  int16_t SkipStationState;
  ReplayStateKind ReplayState;
  int16_t PathDepth, PathPos, SavedIndex;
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
extern volatile MoveModeKind MoveMode;
extern volatile int16_t RightButtonDown;
extern int32_t LastActivity;
extern int32_t ClockShown;
extern int16_t LastMouseX, LastMouseY;
extern Menu* RootMenu;
// A notice for the message line, shown by the navigator's next pass in
// place of the entry description, then cleared (load, save and launch errors).
extern char PendingNotice[81];
// Keys already typed when the notice came that do not end it: it stays on
// the message line while they are acted on, until a key typed after it.
extern int16_t NoticeHeldKeys;
extern DisplaySettingsRecord DisplaySettings;
extern CycleStateRecord CycleState;

// The cycle state fields by their own names (references into CycleState).
extern ClipboardRecord& Clipboard;
extern char (&MenuPath)[MenuPathSize];
extern ExitActionKind& ExitAction;
extern int16_t& SkipStationState;
extern ReplayStateKind& ReplayState;
extern int16_t& PathDepth;
extern int16_t& PathPos;
extern int16_t& SavedIndex;

// The default display settings of a new menu file.
extern const DisplaySettingsRecord DefaultDisplaySettings;
