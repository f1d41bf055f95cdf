// Pieces of the navigator shared by its files: the bar, the input poll and
// the key table. Internal to src/navigator.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

constexpr int16_t NoMark = -1;   // no entry marked for a move

// What acting on a key came to.
enum KeyResult : int16_t { KeyDone = 0, KeyRefused = -1, MenuClosed = 1 };

// An entry with an empty name is a divider.
inline bool HasName(const MenuNode* entry) { return entry->Name && entry->Name[0]; }

void PaintBar(const Menu* menu, int16_t marked);
void RemoveBar(const Menu* menu);
void CloseWindow(Menu* menu);                 // gives back what the window covered

// RequestRebuild for a new look (the colour and fill keys): the menus open
// now reopen and this one, the innermost, keeps its highlight.
void RebuildKeepingHighlight(Menu* menu);

void WaitForInput(Menu* menu);            // sets LastKey (and Current for a click)
// Whether the key acted on now was typed before the pending notice came
// (NoticeHeldKeys): it does not answer the notice.
bool KeyTypedBeforeNotice();
int16_t ActOnKey(Menu* menu, int16_t* marked); // a KeyResult
