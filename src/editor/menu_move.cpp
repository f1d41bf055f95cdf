// The menu move: the window's cells carried in one image, put down at each new
// place over the background saved there; the window follows the pointer's
// motion, clamped to the desktop between title bar and message line.
#include "editor/menu_move.h"
#include "navigator/status_line.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

int16_t Right(const Menu* menu) { return static_cast<int16_t>(menu->Column + menu->Width + 1); }
int16_t Bottom(const Menu* menu) { return static_cast<int16_t>(menu->Row + menu->Height + 3); }

// The window with its shadow.
uint8_t* SaveUnder(const Menu* menu) {
  return SaveRegion(menu->Column, menu->Row, Right(menu) + 2, Bottom(menu) + 1);
}

void GiveBackUnder(Menu* menu) {
  RestoreRegion(menu->Column, menu->Row, Right(menu) + 2, Bottom(menu) + 1, menu->SavedBackground);
  menu->SavedBackground = nullptr;
}

void PointerFromMouse(Menu* menu) {
  menu->PointerColumn = static_cast<int16_t>(MouseColumn() / 8 + 1);
  menu->PointerRow = static_cast<int16_t>(MouseRow() / 8 + 1);
}

bool OnTopFrame(const Menu* menu) {
  return menu->PointerRow == menu->Row && menu->PointerColumn >= menu->Column &&
         menu->PointerColumn <= Right(menu);
}

int16_t AtMost(int16_t value, int16_t limit) { return value > limit ? limit : value; }
int16_t AtLeast(int16_t value, int16_t limit) { return value < limit ? limit : value; }

// The keyboard pointer's own limits are a little wider than the window's.
void KeyboardStep(Menu* menu) {
  switch (menu->LastKey) {
    case KeyEsc: MoveMode = MoveNone; break;
    case KeyUp: menu->PointerRow = AtLeast(static_cast<int16_t>(menu->PointerRow - 1), 4); break;
    case KeyLeft:
      menu->PointerColumn = AtLeast(static_cast<int16_t>(menu->PointerColumn - 1), 1);
      break;
    case KeyRight:
      menu->PointerColumn = AtMost(static_cast<int16_t>(menu->PointerColumn + 1),
                                   static_cast<int16_t>(79 - menu->Width));
      break;
    case KeyDown:
      menu->PointerRow = AtMost(static_cast<int16_t>(menu->PointerRow + 1),
                                static_cast<int16_t>(23 - menu->Height));
      break;
    default: break;
  }
}

// Moves the window by the pointer's motion since the last redraw.
void Follow(Menu* menu, const uint8_t* image) {
  if (menu->PointerColumn == menu->PrevColumn && menu->PointerRow == menu->PrevRow) return;
  GiveBackUnder(menu);
  menu->Column = static_cast<int16_t>(menu->Column + menu->PointerColumn - menu->PrevColumn);
  menu->Row = static_cast<int16_t>(menu->Row + menu->PointerRow - menu->PrevRow);
  menu->Column = AtLeast(menu->Column, 1);
  menu->Row = AtLeast(menu->Row, 4);
  menu->Column = AtMost(menu->Column, static_cast<int16_t>(77 - menu->Width));
  menu->Row = AtMost(menu->Row, static_cast<int16_t>(20 - menu->Height));
  menu->SavedBackground = SaveUnder(menu);
  WriteRect(menu->Column, menu->Row, Right(menu), Bottom(menu), image);
  menu->PrevColumn = menu->PointerColumn;
  menu->PrevRow = menu->PointerRow;
}

// One pass of the move. Host input arrives while the key test waits, so a
// drag whose release came in this pass still takes the release's place.
// Keys typed during a drag wait for the navigator, after the release.
void MovePass(Menu* menu, const uint8_t* image) {
  ClockTick();
  NoteActivity();
  bool dragging = MoveMode == MoveButton;
  bool keyWaiting = DosInputStatus() != 0;
  if (dragging || MoveMode == MoveButton) PointerFromMouse(menu);
  if (keyWaiting && MoveMode == MoveKeyboard) {
    menu->LastKey = GetKey(0);
    KeyboardStep(menu);
  }
  Follow(menu, image);
}

// The window lifted off its shadow: SavedBackground then holds exactly what
// lies beneath the window and the place of its shadow.
void Lift(Menu* menu, const uint8_t* image) {
  GiveBackUnder(menu);
  menu->SavedBackground = SaveUnder(menu);
  WriteRect(menu->Column, menu->Row, Right(menu), Bottom(menu), image);
}

void PutDown(Menu* menu, int16_t current) {
  const char* info = menu->Count > 0 ? menu->Entries[current]->Info : "";
  ShowStatus(info ? info : "");
  DrawShadow(menu->Column, menu->Row, Right(menu), Bottom(menu), 8);
  if (!MouseAvailable) return;
  MouseSetPosition(static_cast<int16_t>((menu->Column + menu->GrabColumn - 1) * 8),
                   static_cast<int16_t>((menu->Row + menu->GrabRow - 1) * 8));
  MouseShow();
}

}  // namespace

void MoveMenu(Menu* menu, int16_t current) {
  menu->PointerColumn = menu->PointerRow = menu->PrevColumn = menu->PrevRow = 0;
  if (MoveMode == MoveButton) {
    PointerFromMouse(menu);
  } else if (MoveMode == MoveKeyboard) {
    menu->PointerColumn = menu->Column;
    menu->PointerRow = menu->Row;
  }
  menu->PrevColumn = menu->PointerColumn;
  menu->PrevRow = menu->PointerRow;
  if (!OnTopFrame(menu)) return;
  if (MouseAvailable) MouseHide();
  SavedRegion image(menu->Column, menu->Row, Right(menu), Bottom(menu));   // the window itself
  if (!image.Cells()) {   // no heap to carry the window: no move
    MoveMode = MoveNone;
    if (MouseAvailable) MouseShow();
    return;
  }
  ShowStatus(MoveMode == MoveButton
                 ? "Drag the menu to the new location and release the mouse button to return"
                 : "Use the arrow keys to move the menu, press ESCAPE when finished");
  menu->GrabColumn = static_cast<int16_t>(menu->PointerColumn - menu->Column);
  menu->GrabRow = static_cast<int16_t>(menu->PointerRow - menu->Row);
  Lift(menu, image.Cells());
  while (MoveMode != MoveNone) MovePass(menu, image.Cells());
  PutDown(menu, current);
}
