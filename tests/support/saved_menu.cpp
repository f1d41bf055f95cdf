// Test support: reading a saved menu file back; a tree as written bytes.
#include "saved_menu.h"
#include <gtest/gtest.h>
#include "menu/menu_file.h"

// Writes a menu tree to bytes and reads one back with the program's own code. Both directions use
// the global DisplaySettings and put the settings before the tree in the stream.
SavedMenu ReadSavedMenu(const ProgramFolder& folder, const std::string& name) {
  SavedMenu saved{DefaultDisplaySettings, nullptr};
  FILE* file = fopen((folder.Path() + "/" + name).c_str(), "rb");
  if (!file) return saved;
  // ReadSettings fills the global, so the caller's value is kept here and put back at the end.
  DisplaySettingsRecord kept = DisplaySettings;
  ReadSettings(file);
  saved.Root.reset(ReadMenu(file));
  fclose(file);
  saved.Settings = DisplaySettings;
  DisplaySettings = kept;
  return saved;
}

std::string WrittenMenu(const Menu* root) {
  FILE* file = tmpfile();
  EXPECT_EQ(WriteSettings(file), 0);
  EXPECT_EQ(WriteMenu(root, file), 0);
  std::string bytes = StreamBytes(file);
  fclose(file);
  return bytes;
}

std::string StreamBytes(FILE* file) {
  // Flushing and rewinding lets a stream just written be read from its first byte.
  fflush(file);
  rewind(file);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  return out;
}
