// One menu as a framed, shadowed pop-up window with title, entries, dividers.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

// A window's frame: single and without bar while a submenu is active, double
// while it owns the keyboard.
enum MenuStyle : int16_t { MenuInactive = 1, MenuActive = 2 };

void DrawMenu(Menu* menu, MenuStyle style);
// Inner width of the menu's window: the longest of title and names, plus a
// blank on each side. The editor keeps Column within 1..77-width and Row
// within 4..20-Count, so that frame and shadow stay on the desktop.
int16_t WindowWidth(const Menu* menu);
