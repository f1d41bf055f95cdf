// The command line and the program's own path: file names, home directory,
// mode switches, and the mouse set-up.
#include <cstdio>
#include <cstring>
#include "platform/ascii.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/menu_file_name.h"
#include "shell/cycle_services.h"
#include "shell/startup.h"
#include "shell/station_name.h"
#include "tui/cursor.h"
#include "tui/mouse.h"
#include "tui/screen_output.h"

namespace {

// Whether text begins with prefix, letters compared without regard to case.
bool HasPrefix(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (UpperAscii(*text) != UpperAscii(*prefix)) return false;
  return true;
}

// Copies at most max characters of text into out (max + 1 bytes).
void CopyCut(char* out, const char* text, size_t max) {
  size_t n = strnlen(text, max);
  memcpy(out, text, n);
  out[n] = 0;
}

// HomeDir and HomeDrive from argument 0, the program's DOS path.
void SetHomeDir(const char* programPath) {
  CopyCut(HomeDir, programPath, sizeof HomeDir - 1);
  for (char* p = HomeDir; *p; ++p) *p = UpperAscii(*p);
  HomeDrive = int16_t(HomeDir[0] - 'A');
  char* slash = strrchr(HomeDir, '\\');
  if (slash) *slash = 0;
  if (strlen(HomeDir) == 2) strcpy(HomeDir + 2, "\\");
}

// StationName, StationFileName and MenuFileName from QUINMOX. A value that
// is not already a DOS file name base (in any case) is refused: cutting or
// cleaning it could give two stations one launch batch file.
void SetStationNames() {
  static const char* const Why[] = {"is not a valid file name",
                                    "has characters a DOS file name cannot hold",
                                    "is longer than the 8 characters of a DOS file name",
                                    "is the name of a DOS device"};
  const char* value = DosGetEnv("QUINMOX");
  if (!value) value = "LOCAL";
  CopyCut(StationName, value, sizeof StationName - 1);
  char base[StationBaseSize];
  StationNameFault fault = StationBaseName(value, base);
  if (fault != StationNameFits) {
    static char shown[40], message[120];
    ShortenedValue(value, shown, sizeof shown);
    snprintf(message, sizeof message, "Station name \"%s\" %s", shown, Why[-1 - fault]);
    ExitProgram(2, message);
  }
  snprintf(StationFileName, sizeof StationFileName, "%s.BAT", base);
  snprintf(MenuFileName, sizeof MenuFileName, "%s.MNU", base);
}

// menuValue: the whole -M value that counts (a later one replaces an earlier one).
void ApplySwitch(const char* arg, const char** menuValue) {
  if (HasPrefix(arg, "-NOR")) NoReturn = 1;
  if (HasPrefix(arg, "-NOE")) NoEdit = 1;
  if (HasPrefix(arg, "-M")) {
    CopyCut(MenuFileName, arg + 2, sizeof MenuFileName - 1);
    *menuValue = arg + 2;
  }
  if (HasPrefix(arg, "-B")) CopyCut(StartBatchName, arg + 2, 12);
}

void SetUpMouse() {
  MouseAvailable = MouseReset();
  if (!MouseAvailable) return;
  MouseSetPosition(8, 8);
  MouseSetHandler(OnMouseEvent, 0x7E);
}

}  // namespace

void ParseCommandLine(int argc, char** argv) {
  strcpy(StartBatchName, "MENU.BAT");
  SetHomeDir(argc > 0 && argv[0] ? argv[0] : "");
  DosSelectDrive(HomeDrive);
  DosChangeDir(HomeDir);
  CursorVisible(0);
  SetStationNames();
  SetBlink(0);
  memset(&CycleState, 0, sizeof CycleState);
  const char* menuValue = nullptr;
  for (int i = 0; i < argc; ++i)
    if (argv[i]) ApplySwitch(argv[i], &menuValue);
  CheckMenuSwitch(menuValue);
  if (!NoEdit) SkipStationState = 1;
  SetUpMouse();
}
