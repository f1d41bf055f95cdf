// The editor's colour and fill keys: this menu's colours (F5-F8), the
// defaults for new menus (Shift+F5-F8), the desktop colours (Alt+F5-F8), the
// help colour (F3) and the desktop fill character (F2).
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

// The fill character chosen from the list of all 256 codes; current when
// the user cancels.
int16_t ChooseFillChar(int16_t current);
// Changes the value of one of the eleven keys and redraws what shows it.
void ChangeColourSetting(Menu* menu, int16_t key);
