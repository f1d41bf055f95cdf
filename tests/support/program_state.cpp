// The program-wide globals back to their start-of-process values. Every
// object a run can change is put back here or named, with why it needs no
// reset, in not_program_state.txt beside this file (check_program_state.sh
// holds the two against the program's objects).
#include "support/program_state.h"
#include <cstring>
#include "navigator/navigator_state.h"
#include "shell/globals.h"

void ResetProgramState() {
  delete RootMenu;
  delete Clipboard.Entry;
  RootMenu = nullptr;
  PendingNotice[0] = 0;
  NoticeHeldKeys = 0;
  memset(&CycleState, 0, sizeof CycleState);
  StationName[0] = StationFileName[0] = MenuFileName[0] = 0;
  StartBatchName[0] = HomeDir[0] = 0;
  HomeDrive = NoEdit = NoReturn = MouseAvailable = 0;
  BreakFlag = 0;
  MoveMode = MoveNone;
  RightButtonDown = 0;
  LastActivity = ClockShown = 0;
  LastMouseX = LastMouseY = 0;
  memset(&DisplaySettings, 0, sizeof DisplaySettings);
  NavigatorState = {};
}
