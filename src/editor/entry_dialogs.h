// The small dialogs of the menu editor: an entry's name, description and
// password, new command items and submenus, a menu's title, the blank delay.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

void EditEntryDialog(MenuNode* entry);
void AddCommandDialog(Menu* menu);
void AddSubmenuDialog(Menu* menu);
void MenuTitleDialog(Menu* menu);
void BlankDelayDialog();

// The blank delay typed as text: blanks skipped, an optional sign, digits up
// to the first other character; no digits give 0. False when the number does
// not fit in 32 signed bits.
bool ReadDelayText(const char* text, int32_t* value);
