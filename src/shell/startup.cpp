// Program entry and the main cycle of load, draw and navigate; the menu file
// load; the Ctrl-Break and mouse event handlers.
#include "shell/startup.h"
#include <cstdio>
#include <cstring>
#include <new>
#include "menu/menu_file.h"
#include "navigator/desktop.h"
#include "navigator/navigator.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/station_state.h"
#include "tui/out_of_memory.h"

namespace {

void ClearCycleState() {
  delete Clipboard.Entry;
  memset(&CycleState, 0, sizeof CycleState);
}

void DestroyTree() {
  delete RootMenu;
  RootMenu = nullptr;
}

// A damaged file ends a run-mode start; the editor keeps what could be read
// and says so on the message line.
void ReportDamage() {
  static char message[96];
  if (NoEdit) {
    snprintf(message, sizeof message, "Menu file %s is damaged", MenuFileName);
    ExitProgram(2, message);
  }
  snprintf(PendingNotice, sizeof PendingNotice,
           "Menu file %s is damaged: only the part that could be read is shown", MenuFileName);
}

// The refusal's message on standard output; where the file was looked for on
// standard error, so a wrong folder is seen at once.
[[noreturn]] void RefuseMissingMenu() {
  static char message[64], folder[600];
  snprintf(folder, sizeof folder, "QUINMOX: looked in the program folder %s\n", PcHostCurrentDir());
  PcWriteStderr(folder);
  snprintf(message, sizeof message, "Unable to open menu file %s", MenuFileName);
  ExitProgram(2, message);
}

// An editor started on a name that has no file yet says so, so a mistyped
// name is noticed before the first save.
void NoteNewMenuFile() {
  if (!MenuFileName[0]) return;
  if (DosFileExists(MenuFileName))
    snprintf(PendingNotice, sizeof PendingNotice, "Menu file %s could not be opened", MenuFileName);
  else
    snprintf(PendingNotice, sizeof PendingNotice, "New menu file %s", MenuFileName);
}

void StartEmptyMenu() {
  NoteNewMenuFile();
  DisplaySettings = DefaultDisplaySettings;
  RootMenu = new Menu("", "", "", 1, 4);
  RootMenu->SetColours(DisplaySettings.DefaultMenuLines, DisplaySettings.DefaultMenuTitle,
                       DisplaySettings.DefaultMenuText, DisplaySettings.DefaultMenuBar);
}

}  // namespace

void LoadMenuFile() {
  FILE* file = MenuFileName[0] ? DosOpenFile(MenuFileName, "rb") : nullptr;
  if (file) {
    ClearMenuFileDamage();
    ReadSettings(file);
    RootMenu = ReadMenu(file);
    DosCloseFile(file);
    if (!RootMenu) RootMenu = new Menu("", "", "", 1, 4);
    if (MenuFileDamaged()) ReportDamage();
    if (SkipStationState)
      ClearCycleState();
    else
      ReadStationState();
    return;
  }
  if (NoEdit) RefuseMissingMenu();
  StartEmptyMenu();
}

int QuinmoxMain(int argc, char** argv) {
  std::set_new_handler(OutOfMemoryAbort);   // no heap: the orderly run-time abort
  if ((DosVersion() & 0xFF) < 3) ExitProgram(2, "This program requires DOS 3.00 or greater!");
  DosSetBreakHandler(OnBreak);
  ParseCommandLine(argc, argv);
  LastActivity = DosTime();
  for (;;) {
    LoadMenuFile();
    do {
      ExitAction = ExitNone;
      PathPos = 0;
      DrawDesktop();
      Navigate(RootMenu);
    } while (ExitAction == ExitRebuild);
    DestroyTree();
    if (ExitAction != ExitReload) ExitProgram(1, "Normal program termination.");
  }
}

void RequestRebuild() {
  ExitAction = ExitRebuild;
  ReplayState = ReplayOpening;
}

void RequestMenuLoad() {
  ExitAction = ExitReload;
  SkipStationState = 1;
  ReplayState = ReplayOpening;
}

int OnBreak() {
  BreakFlag = 1;
  return 1;
}

// Release wins over press when one event carries both bits of a button.
void OnMouseEvent(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y) {
  if (conditions & 0x02) MoveMode = MoveButton;
  if (conditions & 0x04) MoveMode = MoveNone;
  if (conditions & 0x08) RightButtonDown = 1;
  if (conditions & 0x10) RightButtonDown = 0;
}
