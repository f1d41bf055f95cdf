// The password prompt asked before a protected entry opens in run mode.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

int16_t CheckEntryPassword(const MenuNode* entry);   // 0 open, -1 Escape, other: wrong
