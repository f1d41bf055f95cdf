// Entry list operations on one menu: slots 0..Count-1 stay packed in display
// order, Entries and Kinds moving together.
#include "menu/entry_list.h"
#include "menu/menu_window.h"
#include "shell/globals.h"

namespace {

void CopySlot(Menu* menu, int16_t to, int16_t from) {
  menu->Entries[to] = menu->Entries[from];
  menu->Kinds[to] = menu->Kinds[from];
}

// Takes slot index out: the slots after it move up and the freed last slot
// is cleared. Count must already be decremented.
void CloseGap(Menu* menu, int16_t index) {
  for (int16_t d = index; d < menu->Count; d++) CopySlot(menu, d, d + 1);
  menu->Entries[menu->Count] = nullptr;
  menu->Kinds[menu->Count] = KindNone;
}

void DestroyEntry(MenuNode* entry, int16_t kind) {
  if (entry && (kind == KindMenu || kind == KindCommand)) delete entry;
}

}  // namespace

void MoveEntry(Menu* menu, int16_t from, int16_t to) {
  MenuNode* entry = menu->Entries[from];
  EntryKind kind = menu->Kinds[from];
  for (int16_t d = from; d > to; d--) CopySlot(menu, d, d - 1);
  for (int16_t d = from; d < to; d++) CopySlot(menu, d, d + 1);
  menu->Entries[to] = entry;
  menu->Kinds[to] = kind;
  DrawMenu(menu, MenuActive);
}

void ClipEntry(Menu* menu, int16_t index) {
  menu->Count--;
  DestroyEntry(Clipboard.Entry, Clipboard.Kind);
  Clipboard.Entry = menu->Entries[index];
  Clipboard.Kind = menu->Kinds[index];
  CloseGap(menu, index);
  DrawMenu(menu, MenuActive);
}

void PasteEntry(Menu* menu) {
  if (!Clipboard.Entry || Clipboard.Kind == KindNone) return;
  bool added = Clipboard.Kind == KindMenu
                   ? menu->AddSubmenu(static_cast<Menu*>(Clipboard.Entry)) != nullptr
                   : menu->AddCommand(static_cast<CommandItem*>(Clipboard.Entry)) != nullptr;
  if (!added) return;   // a full menu: the clipboard keeps its entry
  Clipboard.Entry = nullptr;
  Clipboard.Kind = KindNone;
  DrawMenu(menu, MenuActive);
}

void DeleteEntry(Menu* menu, int16_t index) {
  menu->Count--;
  DestroyEntry(menu->Entries[index], menu->Kinds[index]);
  CloseGap(menu, index);
  DrawMenu(menu, MenuActive);
}
