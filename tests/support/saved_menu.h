// Test support: a menu file of the program folder read back with the
// program's own reader, for checking what a save wrote; the bytes the
// program's writer makes of a tree.
#pragma once
#include <cstdio>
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

// The settings (DisplaySettings) and the tree as the program writes them.
std::string WrittenMenu(const Menu* root);
// Everything in the stream, from its start.
std::string StreamBytes(FILE* file);
