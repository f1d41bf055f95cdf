// Moving the active menu window: dragged by its top frame line with the left
// button (MoveButton) or moved with the arrow keys after Tab (MoveKeyboard).
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

// Returns at once, MoveMode untouched, unless the pointer is on the window's
// top frame line (a keyboard move always starts). After a move the window,
// its shadow and SavedBackground are at the new place and MoveMode is MoveNone;
// current is the highlighted entry, whose description goes back on row 25.
void MoveMenu(Menu* menu, int16_t current);
