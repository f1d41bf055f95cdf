// The navigator's wait for input: keys, Ctrl-Break, the clock, and right and
// left clicks turned into Escape and Enter.
#include "editor/menu_move.h"
#include "navigator/desktop.h"
#include "navigator/navigator_parts.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/mouse.h"

namespace {

void ReadPointer(Menu* menu) {
  menu->PointerColumn = MouseColumn() / 8 + 1;
  menu->PointerRow = MouseRow() / 8 + 1;
}

bool InColumns(const Menu* menu) {
  return menu->PointerColumn >= menu->Column + 1 &&
         menu->PointerColumn <= menu->Column + menu->Width;
}

// Title row, separator and entry rows.
bool InsideWindow(const Menu* menu) {
  return InColumns(menu) && menu->PointerRow >= menu->Row + 1 &&
         menu->PointerRow <= menu->Row + menu->Height + 2;
}

bool OnEntryRow(const Menu* menu) {
  return InColumns(menu) && menu->PointerRow >= menu->Row + 3 &&
         menu->PointerRow <= menu->Row + menu->Height + 2;
}

// A right press inside the window closes the menu; anywhere else it is dropped.
bool RightClick(Menu* menu) {
  RightButtonDown = 0;
  ReadPointer(menu);
  if (!InsideWindow(menu)) return false;
  if (menu->Count > 0) RemoveBar(menu);
  menu->LastKey = KeyEsc;
  return true;
}

// A left press on a named entry highlights it and acts as Enter. In edit mode
// a press on the top frame row drags the window instead (and leaves MoveMode
// at 0, so it is no click).
bool LeftClick(Menu* menu) {
  if (MoveMode != MoveButton) return false;
  if (NoEdit == 0) MoveMenu(menu, menu->Current);
  if (MoveMode != MoveButton) return false;
  MoveMode = MoveNone;
  ReadPointer(menu);
  if (!OnEntryRow(menu)) return false;
  menu->HitIndex = menu->PointerRow - (menu->Row + 3);
  if (!HasName(menu->Entries[menu->HitIndex])) return false;
  RemoveBar(menu);
  menu->Current = menu->HitIndex;
  menu->LastKey = KeyEnter;
  return true;
}

// A key is activity: a tool it opens counts its idle time from here.
bool TakeKey(Menu* menu) {
  menu->LastKey = GetKey(0);
  NoteActivity();
  if (menu->Count > 0) RemoveBar(menu);
  return true;
}

bool TakeBreak(Menu* menu) {
  BreakFlag = 0;
  menu->LastKey = 0;
  RequestRebuild();
  SetCursor(1, 1);
  return true;
}

// One round of the poll; true when it produced something to act on.
bool PollOnce(Menu* menu) {
  if (DosInputStatus()) return TakeKey(menu);
  if (BreakFlag == 1) return TakeBreak(menu);
  ClockTick();
  if (RightButtonDown == 1) return RightClick(menu);
  if (MoveMode == MoveButton) return LeftClick(menu);
  return false;
}

}  // namespace

void WaitForInput(Menu* menu) {
  if (MouseAvailable) MouseShow();
  NoteActivity();
  while (!PollOnce(menu)) {
  }
  if (MouseAvailable) MouseHide();
}
