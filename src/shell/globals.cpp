// Definitions of the program-wide globals declared in globals.h.
#include "shell/globals.h"

// Storage shared by the whole program, zeroed before any code runs. The cycle fields live together
// in CycleState, so one memset clears them all.
char StationName[128];
char StationFileName[13];
char MenuFileName[13];
char StartBatchName[14];
char HomeDir[130];
int16_t HomeDrive;
int16_t NoEdit;
int16_t NoReturn;
int16_t MouseAvailable;
volatile int16_t BreakFlag;
volatile MoveModeKind MoveMode;
volatile int16_t RightButtonDown;
int32_t LastActivity;
int32_t ClockShown;
int16_t LastMouseX, LastMouseY;
Menu* RootMenu;
char PendingNotice[81];
int16_t NoticeHeldKeys;
DisplaySettingsRecord DisplaySettings;
CycleStateRecord CycleState;

// These are aliases, not copies: writing ExitAction changes CycleState.ExitAction.
ClipboardRecord& Clipboard = CycleState.Clipboard;
char (&MenuPath)[MenuPathSize] = CycleState.MenuPath;
ExitActionKind& ExitAction = CycleState.ExitAction;
int16_t& SkipStationState = CycleState.SkipStationState;
ReplayStateKind& ReplayState = CycleState.ReplayState;
int16_t& PathDepth = CycleState.PathDepth;
int16_t& PathPos = CycleState.PathPos;
int16_t& SavedIndex = CycleState.SavedIndex;

// Values follow the record's field order: 0xB1 lands in FillChar, 60 in BlankDelay.
const DisplaySettingsRecord DefaultDisplaySettings = {
    0x3F, 0x3F, 0x3F, 0x0F, 0x1F, 0x1F, 0x1F, 0x4F, 0x2F, 0xB1, 60};
