// Test support: a menu file of the program folder read back with the
// program's own reader, for checking what a save wrote.
#pragma once
#include <memory>
#include <string>
#include "menu/menu_tree.h"
#include "program_folder.h"
#include "shell/globals.h"

struct SavedMenu {
  DisplaySettingsRecord Settings;
  std::unique_ptr<Menu> Root;   // nullptr when the file is missing
};
SavedMenu ReadSavedMenu(const ProgramFolder& folder, const std::string& name);
