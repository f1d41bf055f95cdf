// One menu as a framed, shadowed pop-up window with title, entries, dividers.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

void DrawMenu(Menu* menu, int16_t style);   // style 1 single (inactive), 2 double (active)
