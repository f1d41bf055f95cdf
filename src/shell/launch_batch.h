// The launch batch file: the item's commands, the path, and the return lines.
#pragma once
#include "menu/menu_tree.h"

int WriteLaunchBatch(const CommandItem* item);   // 0, or -1 when it could not be written whole
