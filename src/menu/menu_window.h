// One menu as a framed, shadowed pop-up window with title, entries, dividers.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

// A window's frame: single and without bar while a submenu is active, double
// while it owns the keyboard.
enum MenuStyle : int16_t { MenuInactive = 1, MenuActive = 2 };

void DrawMenu(Menu* menu, MenuStyle style);
