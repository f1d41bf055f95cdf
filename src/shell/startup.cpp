// Program entry and the main cycle of load, draw and navigate; the menu file
// load; the Ctrl-Break and mouse event handlers.
#include "shell/startup.h"
#include <cstdio>
#include <cstring>
#include <new>
#include "menu/menu_file.h"
#include "menu/menu_trust.h"
#include "menu/text_lines.h"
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

// Reads of a file that keeps reading as damaged, and the first pause between
// them, doubled each time (0.2 + 0.4 + 0.8 + 1.6 s): longer than a network
// file system keeps a size it cached.
constexpr int ReadAttempts = 5;
constexpr uint16_t RereadPauseMs = 200;

enum class ReadOutcome { Sound, Damaged, Changing };

// A damaged file ends a run-mode start; the editor keeps what could be read
// and says so on the message line.
void ReportDamage(ReadOutcome outcome) {
  static char message[64];
  bool damaged = outcome == ReadOutcome::Damaged;
  snprintf(message, sizeof message, "Menu file %s %s", MenuFileName,
           damaged ? "is damaged" : "changed while it was being read");
  if (NoEdit) ExitProgram(2, message);
  if (damaged)
    snprintf(PendingNotice, sizeof PendingNotice,
             "Menu file %s is damaged: only the part that could be read is shown", MenuFileName);
  else
    snprintf(PendingNotice, sizeof PendingNotice,
             "Menu file %s changed while it was being read: only a part is shown", MenuFileName);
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

// A station runs no menu file of a user its folder does not trust (in a
// folder others can write: anyone but root, the folder's owner and this
// user), nor one reached through such a user's link.
void RefuseDistrustedMenu(FILE* file) {
  DosFolderRights folder;
  if (DosFolderRightsOf(MenuFileName, &folder) != 0 || !folder.Shared) return;
  static char trueName[130], why[200], message[300];
  DosFileStamp stamp{};
  if (DosStampOfFile(file, &stamp) != 0 || DosTrueName(MenuFileName, trueName, sizeof trueName) != 0) return;
  if (!DistrustedMenuFile(MenuFileName, trueName, stamp, why, sizeof why)) return;
  DosCloseFile(file);
  PcFileWorkEnd();
  snprintf(message, sizeof message, "Not running the menu file %s: %s, not to root, the folder's owner or you",
           MenuFileName, why);
  ExitProgram(2, message);
}

// What a name that gave no file is. Only a name that is not there makes a
// new menu file; anything else there is never saved over.
DosNameKind UnopenedKind() {
  int error = DosExtendedError();
  bool missing = error == DosErrorFileNotFound || error == DosErrorPathNotFound;
  DosNameKind kind = DosWhatIs(MenuFileName);
  if (kind == DosNameKind::Missing && !missing) return DosNameKind::Unreadable;
  return kind;
}

// An editor started on a name that has no file yet says so, so a mistyped
// name is noticed before the first save; one whose file is there but could
// not be read says why.
void StartEmptyMenu() {
  DosNameKind kind = MenuFileName[0] ? UnopenedKind() : DosNameKind::Missing;
  NoteMenuFileNotRead(kind);
  if (kind != DosNameKind::Missing) {
    char why[60];
    DescribeUnreadMenuFile(why, sizeof why);
    snprintf(PendingNotice, sizeof PendingNotice, "%s (F10 will not save)", why);
  } else if (MenuFileName[0]) {
    snprintf(PendingNotice, sizeof PendingNotice, "New menu file %s", MenuFileName);
  }
  DisplaySettings = DefaultDisplaySettings;
  RootMenu = new Menu("", "", "", 1, 4);
  RootMenu->SetColours(DisplaySettings.DefaultMenuLines, DisplaySettings.DefaultMenuTitle,
                       DisplaySettings.DefaultMenuText, DisplaySettings.DefaultMenuBar);
}

// One read of the open file into DisplaySettings and RootMenu, noted for
// the checks of later saves; the file is closed.
uint32_t ReadOpenMenuFile(FILE* file, MenuFileReading* reading) {
  DosFileStamp stamp{};
  DosStampOfFile(file, &stamp);
  ReadSettings(file, reading);
  RootMenu = ReadMenu(file, reading);
  DosCloseFile(file);
  if (!RootMenu) RootMenu = new Menu("", "", "", 1, 4);
  uint32_t sum = LinesChecksum();
  NoteMenuFileRead(stamp, sum);
  return sum;
}

// A read that finds damage may have met a file being replaced (a network
// file system that hands out a file in the middle of its change): it is
// read again after a pause, until a read is sound or two damaged reads
// agree.
ReadOutcome ReadMenuFileSettled(FILE* file) {
  MenuFileReading reading;
  uint32_t sum = ReadOpenMenuFile(file, &reading);
  for (int attempt = 1; reading.Damaged; ++attempt) {
    if (attempt == ReadAttempts) return ReadOutcome::Changing;
    PcDelay(uint16_t(RereadPauseMs << (attempt - 1)));
    FILE* again = DosOpenFile(MenuFileName, "rb");
    if (!again) return ReadOutcome::Damaged;
    DestroyTree();
    uint32_t previous = sum;
    sum = ReadOpenMenuFile(again, &reading);
    if (reading.Damaged && sum == previous) return ReadOutcome::Damaged;
  }
  return ReadOutcome::Sound;
}

}  // namespace

void LoadMenuFile() {
  PcFileWorkBegin();
  FILE* file = MenuFileName[0] ? DosOpenFile(MenuFileName, "rb") : nullptr;
  if (file && NoEdit) RefuseDistrustedMenu(file);
  ReadOutcome outcome = file ? ReadMenuFileSettled(file) : ReadOutcome::Sound;
  bool refused = NoEdit && outcome != ReadOutcome::Sound;   // the station state stays for the next start
  if (file && !refused && !SkipStationState) ReadStationState();
  PcFileWorkEnd();
  if (file) {
    if (outcome != ReadOutcome::Sound) ReportDamage(outcome);
    if (SkipStationState) ClearCycleState();
    return;
  }
  if (NoEdit) RefuseMissingMenu();
  StartEmptyMenu();
}

int QuinmoxMain(int argc, char** argv) {
  std::set_new_handler(OutOfMemoryAbort);   // no heap: the orderly run-time abort
  PcSetWaitHandler(ShowFileWait);
  if ((DosVersion() & 0xFF) < 3) ExitProgram(2, "This program requires DOS 3.00 or greater!");
  DosSetBreakHandler(OnBreak);
  ParseCommandLine(argc, argv);
  NoteActivity();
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
