// Test support: reading a saved menu file back.
#include "saved_menu.h"
#include <cstdio>
#include "menu/menu_file.h"

SavedMenu ReadSavedMenu(const ProgramFolder& folder, const std::string& name) {
  SavedMenu saved{DefaultDisplaySettings, nullptr};
  FILE* file = fopen((folder.Path() + "/" + name).c_str(), "rb");
  if (!file) return saved;
  DisplaySettingsRecord kept = DisplaySettings;
  ReadSettings(file);
  saved.Root.reset(ReadMenu(file));
  fclose(file);
  saved.Settings = DisplaySettings;
  DisplaySettings = kept;
  return saved;
}
