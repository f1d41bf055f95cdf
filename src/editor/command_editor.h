// The command editor: a full-screen editor of a command item's lines (at
// most 100 of at most 77 characters), and the tidying of one line buffer.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

void CommandEditor(CommandItem* item);
// Gaps (NULs) before the end become blanks, trailing blanks are removed;
// returns the new length.
int16_t TrimLine(char* buffer, int16_t width);
