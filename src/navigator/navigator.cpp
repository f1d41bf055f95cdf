// The pass loop of one menu: path replay, bar and message line, waiting for
// input, acting on it, and closing the window when the navigation ends.
#include "navigator/navigator.h"
#include <cstring>
#include "navigator/desktop.h"
#include "navigator/navigator_parts.h"
#include "navigator/navigator_state.h"
#include "menu/menu_window.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

NavigatorStateRecord NavigatorState;

namespace {

void ClearPathFrom(int16_t position) {
  if (position < 0) position = 0;
  if (position < MenuPathSize) memset(MenuPath + position, 0, MenuPathSize - position);
}

// The next letter of a replayed path: true when it names a submenu here,
// which is then entered as if Enter had been pressed. Otherwise the rest of
// the path no longer fits the tree and is dropped.
bool ReplayStep(Menu* menu) {
  if (PathPos == PathDepth) return false;
  int16_t index = PeekPath();
  menu->Current = index;
  if (index >= 0 && index < menu->Count && menu->Kinds[index] == KindMenu) {
    PathPos++;
    menu->LastKey = KeyEnter;
    return true;
  }
  PathDepth = PathPos;
  ClearPathFrom(PathPos);
  ReplayState = ReplayLastMenu;
  return false;
}

// A replayed Enter that opened nothing (password refused): the replay ends
// here, the path names just the menus open, the highlight stays put.
void CutReplay() {
  PathPos--;
  PathDepth = PathPos;
  ClearPathFrom(PathPos);
  ReplayState = ReplayNone;
}

// The last menu of a replay takes its highlight from SavedIndex, unless the
// rebuild keeps the one it had.
void ApplySavedIndex(Menu* menu) {
  if (ReplayState == ReplayOpening && PathPos == PathDepth) ReplayState = ReplayLastMenu;
  if (ReplayState != ReplayLastMenu) return;
  if (!NavigatorState.KeepHighlight) menu->Current = SavedIndex;
  NavigatorState.KeepHighlight = false;
  ReplayState = ReplayNone;
  if (menu->Current > menu->Count - 1 || menu->Current < 0) menu->Current = 0;
}

// A notice first; while an entry is marked, how to move it; else the
// highlighted entry's description.
void ShowPassStatus(const Menu* menu, int16_t marked) {
  NavigatorState.TypedAhead = PendingNotice[0] && NoticeHeldKeys > 0;
  if (PendingNotice[0]) {
    ShowStatus(PendingNotice);
    if (NoticeHeldKeys > 0)
      NoticeHeldKeys--;
    else
      PendingNotice[0] = 0;
    return;
  }
  if (marked != NoMark) {
    ShowStatus("Highlight the place for the marked entry and press ALT+M to move it there");
    return;
  }
  const char* info = menu->Count > 0 ? menu->Entries[menu->Current]->Info : "";
  ShowStatus(info ? info : "");
}

// The focus is on the highlighted entry's name, or on the title row of a
// menu without entries.
void ShowHighlight(Menu* menu, int16_t marked) {
  if (menu->Count > 0) {
    // An index left from an earlier shape of the menu is kept in range.
    if (menu->Current > menu->Count - 1) menu->Current = menu->Count - 1;
    if (menu->Current < 0) menu->Current = 0;
    PaintBar(menu, marked);
    FocusAt(menu->Column + 2, menu->Row + 3 + menu->Current);
  } else {
    FocusAt(menu->Column + 1, menu->Row + 1);
  }
  ShowPassStatus(menu, marked);
}

}  // namespace

bool KeyTypedBeforeNotice() { return NavigatorState.TypedAhead; }

void PaintBar(const Menu* menu, int16_t marked) {
  int16_t attr = marked == NoMark ? menu->BarColour : (~menu->BarColour) & 0x7F;
  PutAttrs(menu->Column + 1, menu->Row + 3 + menu->Current, menu->Width, attr);
}

void RemoveBar(const Menu* menu) {
  const MenuNode* entry = menu->Entries[menu->Current];
  int16_t attr = HasName(entry) ? menu->TextColour : menu->LinesColour;
  PutAttrs(menu->Column + 1, menu->Row + 3 + menu->Current, menu->Width, attr);
}

void RebuildKeepingHighlight(Menu* menu) {
  menu->LastIndex = menu->Current;
  NavigatorState.KeepHighlight = true;
  RequestRebuild();
}

void CloseWindow(Menu* menu) {
  RestoreRegion(menu->Column, menu->Row, menu->Column + menu->Width + 3,
                menu->Row + menu->Height + 4, menu->SavedBackground);
  menu->SavedBackground = nullptr;
}

void Navigate(Menu* menu) {
  DrawMenu(menu, MenuActive);
  menu->Current = menu->LastIndex;
  int16_t marked = NoMark;
  do {
    bool replayed = ReplayStep(menu);
    if (!replayed) {
      ApplySavedIndex(menu);
      ShowHighlight(menu, marked);
      WaitForInput(menu);
    }
    int16_t result = ActOnKey(menu, &marked);
    if (result == MenuClosed) return;
    if (replayed && result == KeyRefused) CutReplay();
  } while (ExitAction == ExitNone);
  CloseWindow(menu);
}
