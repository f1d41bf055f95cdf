// The interactive loop of one menu: bar, keys, clicks, submenus, launches.
#pragma once
#include "menu/menu_tree.h"

void Navigate(Menu* menu);
