// Test support for the navigator: small menu trees, the highlighted entry of
// a window as the screen shows it, and the message line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "menu/menu_tree.h"
#include "support/program_fixture.h"

// Adds the entries (menus as submenus, items as commands) and returns menu.
Menu* WithEntries(Menu* menu, const std::vector<MenuNode*>& entries);
// A menu of command items with these names ("" makes a divider).
Menu* ItemMenu(const char* name, const std::vector<const char*>& names, const char* password = "");
// Places the window's top-left corner and gives it distinct colours:
// frame 0x1A, title 0x2B, text 0x3C, bar 0x4D.
Menu* Placed(Menu* menu, int16_t column, int16_t row);

constexpr uint8_t TestLines = 0x1A, TestTitle = 0x2B, TestText = 0x3C, TestBar = 0x4D;
constexpr uint8_t TestMarkedBar = (~TestBar) & 0x7F;

// The entry whose bar cells (columns L+1..L+W) all show attr, -1 for none,
// -2 when more than one does. Uses the window place of the last draw.
int BarOn(const Menu* menu, uint8_t attr);
// Whether every bar cell of entry i shows attr.
bool RowIn(const Menu* menu, int i, uint8_t attr);
// Whether the window's frame is drawn as the active (double) one.
bool ActiveFrame(const Menu* menu);
// Row 25 without its leading and trailing blanks.
std::string MessageLine();
// Entry i of a menu as a submenu.
Menu* SubmenuAt(const Menu* menu, int i);

// Makes the folder refuse new files: read-only, and for a run as root (who
// may write anyway) a folder at a name the writer needs (`name`).
void BlockWrites(const ProgramFolder& folder, const char* name);

// A program folder with a menu file LOCAL.MNU, and runs of the program on it
// in edit mode or run mode (-NOEDIT).
class Station {
 public:
  Station();
  ~Station();
  void Load(Menu* root, bool mouse = false);   // writes the file (takes root), boots
  void Boot(bool mouse = false);               // a fresh machine on the same folder
  int Edit();
  int Run();

  ProgramFolder Folder;
};
