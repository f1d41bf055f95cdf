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
#include "shell/folder_wait.h"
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

enum class ReadOutcome { Sound, Damaged, Changing, Unopened };

// A damaged file ends a run-mode start; the editor keeps what could be read
// and says so on the message line.
void ReportDamage(ReadOutcome outcome) {
  static char message[96];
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

// The refusal's message on standard output, with what is at the name or
// the host's reason where there is a file; for a name with no file, where
// it was looked for on standard error, so a wrong folder is seen at once.
[[noreturn]] void RefuseMissingMenu() {
  static char message[160], folder[600];
  char cause[100];
  snprintf(cause, sizeof cause, "%s", DosErrorCause());
  DosNameKind kind = MenuFileName[0] ? UnopenedKind() : DosNameKind::Missing;
  if (const char* what = NotAMenuFileText(kind)) {
    snprintf(message, sizeof message, "Unable to open menu file %s: it %s", MenuFileName, what);
    ExitProgram(2, message);
  }
  if (kind != DosNameKind::Missing) {
    snprintf(message, sizeof message, "Unable to open menu file %s: %s", MenuFileName,
             *cause ? cause : "it could not be read");
    ExitProgram(2, message);
  }
  snprintf(folder, sizeof folder, "QUINMOX: looked in the program folder %s\n", PcHostCurrentDir());
  PcWriteStderr(folder);
  snprintf(message, sizeof message, "Unable to open menu file %s", MenuFileName);
  ExitProgram(2, message);
}

// An editor started on a name that has no file yet says so, so a mistyped
// name is noticed before the first save; one whose file is there but could
// not be read says why.
void StartEmptyMenu() {
  DosNameKind kind = MenuFileName[0] ? UnopenedKind() : DosNameKind::Missing;
  NoteMenuFileNotRead(kind);
  if (kind != DosNameKind::Missing) {
    char why[61];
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
// file system that hands out a file in the middle of its change), and one
// that gives a host error may have met a server that is busy or cut off:
// the file is read again after a pause, until a read is sound, two damaged
// reads agree, or the tries run out (for a station whose folder is away,
// the folder wait: nobody is at an editor's start to see it through).
// A name with no file, or one that is no file, is not tried again.
ReadOutcome ReadMenuFileSettled(FileRetry* retry) {
  bool read = false;   // a damaged tree is held
  uint32_t previous = 0;
  MenuFileReading reading;
  for (;;) {
    FILE* file = DosOpenFile(MenuFileName, "rb");
    bool away = !file && DosFolderAway();
    if (!file && !away && DosExtendedError() != DosErrorGeneralFailure)
      return read ? ReadOutcome::Damaged : ReadOutcome::Unopened;
    if (file && NoEdit) RefuseDistrustedMenu(file);   // each read opens the name again
    if (file) {
      if (read) DestroyTree();
      uint32_t sum = ReadOpenMenuFile(file, &reading);
      if (!reading.Damaged) return ReadOutcome::Sound;
      if (read && sum == previous) return ReadOutcome::Damaged;
      read = true;
      previous = sum;
    }
    if (!RetryAfterPause(retry, away && NoEdit))
      return !read ? ReadOutcome::Unopened : file ? ReadOutcome::Changing : ReadOutcome::Damaged;
  }
}

}  // namespace

void LoadMenuFile() {
  PcFileWorkBegin();
  FileRetry retry = StartFileRetry();
  ReadOutcome outcome = MenuFileName[0] ? ReadMenuFileSettled(&retry) : ReadOutcome::Unopened;
  bool file = outcome != ReadOutcome::Unopened;
  bool refused = NoEdit && outcome != ReadOutcome::Sound;   // the station state stays for the next start
  if (file && !refused && !SkipStationState) ReadStationState();
  PcFileWorkEnd();
  DropKeysTypedDuringWait(retry);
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
