// The single way out of the program: screen given back, banner and message
// for a non-zero status, then the end of the process.
#include <cstdio>
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "shell/startup.h"
#include "tui/cursor.h"
#include "tui/mouse.h"
#include "tui/screen_output.h"

namespace {

// Three lines of 54 characters each: a double frame around the version.
const char* const BannerLines[3] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA         Quinmox Version 2.00 - Menu Shell          \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

}  // namespace

void ExitProgram(int code, const char* message) {
  if (MouseAvailable) MouseReset();
  ClearScreen(0x07);
  SetBlink(1);
  CursorVisible(1);
  if (code != 0) {
    for (int i = 0; i < 3; ++i) PutString(1, int16_t(i + 1), 0, BannerLines[i], 0x70);
    SetCursor(1, 5);
    static char text[200];
    snprintf(text, sizeof text, "QUINMOX: %s\n", message ? message : "");
    PcWriteStdout(text);
  }
  PcExitProcess(code);
}
