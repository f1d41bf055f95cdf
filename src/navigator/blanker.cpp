// The screen blanker: a dark screen with one moving line of text until the
// user presses a key, clicks or moves the mouse; then the screen comes back.
#include "navigator/blanker.h"
#include "navigator/status_line.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

const char BlankerMessage[] =
    "     ZELB Quinmox Screen Blanker Active - - Press Any Key to Return to Menu     ";
static_assert(sizeof BlankerMessage == 81, "the message fills one row");

// The key that ends the blanker and any typed after it are dropped.
bool SwallowKeys() {
  if (!DosInputStatus()) return false;
  while (DosInputStatus()) GetKey(0);
  return true;
}

bool MouseEndsIt() {
  if (MoveMode != MoveNone) {
    MoveMode = MoveNone;
    return true;
  }
  if (RightButtonDown != 0) {
    RightButtonDown = 0;
    return true;
  }
  if (!MouseAvailable) return false;
  return MouseColumn() != LastMouseX || MouseRow() != LastMouseY;
}

// Blanks the message's old row and writes it one row lower, wrapping 25 -> 1.
int16_t StepMessage(int16_t row) {
  PutString(1, row, 80, "", 0x00);
  row = row == 25 ? 1 : row + 1;
  PutChars(1, row, 80, BlankerMessage, DisplaySettings.DesktopInput);
  return row;
}

}  // namespace

void RunBlanker() {
  if (MouseAvailable) MouseHide();
  SavedRegion saved(1, 1, 80, 25);
  ClearScreen(0x07);
  RightButtonDown = 0;
  MoveMode = MoveNone;
  if (MouseAvailable) {
    LastMouseX = MouseColumn();
    LastMouseY = MouseRow();
  }
  // The message shows at once, not after the first wait for a key.
  int16_t row = StepMessage(1);
  int32_t lastStep = DosTime();
  for (;;) {
    if (SwallowKeys()) break;
    int32_t now = DosTime();
    if (MouseEndsIt()) break;
    if (now > lastStep) {
      row = StepMessage(row);
      lastStep = DosTime();
    }
  }
  saved.Restore();
  if (MouseAvailable) MouseShow();
  NoteActivity();
}
