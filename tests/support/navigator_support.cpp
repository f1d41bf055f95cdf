// Test support for the navigator: menu trees, bars, frames, message line.
#include "navigator_support.h"
#include <filesystem>
#include "support/scripted.h"
#include "support/desktop_support.h"

// Builds small menus in known colours and reads them back from the screen, so that tests judge a
// window by its cells. BarOn asks RowIn about each entry in turn, and RowIn finds the cells from
// the menu's own Column, Row and Width. Station writes a tree into its folder, boots the machine
// on it and runs the program; script actions are queued after Load or Boot, since Boot clears
// earlier ones.
Menu* WithEntries(Menu* menu, const std::vector<MenuNode*>& entries) {
  for (MenuNode* entry : entries) {
    if (Menu* sub = dynamic_cast<Menu*>(entry))
      menu->AddSubmenu(sub);
    else
      menu->AddCommand(static_cast<CommandItem*>(entry));
  }
  return menu;
}

Menu* ItemMenu(const char* name, const std::vector<const char*>& names, const char* password) {
  Menu* menu = new Menu(name, "", password, 1, 4);
  menu->SetColours(TestLines, TestTitle, TestText, TestBar);
  for (const char* item : names) {
    std::string info = std::string("About ") + item;
    // An empty name gets an empty info text as well, not a bare "About ".
    menu->AddCommand(new CommandItem(item, item[0] ? info.c_str() : "", ""));
  }
  return menu;
}

Menu* Placed(Menu* menu, int16_t column, int16_t row) {
  menu->Column = column;
  menu->Row = row;
  menu->SetColours(TestLines, TestTitle, TestText, TestBar);
  return menu;
}

bool RowIn(const Menu* menu, int i, uint8_t attr) {
  bool all = true;
  // Entry 0 lies three rows below the window's top row: with Row 4 it is on screen row 7.
  for (int c = menu->Column + 1; c <= menu->Column + menu->Width; c++)
    all = all && ScreenAttr(c, menu->Row + 3 + i) == attr;
  return all;
}

int BarOn(const Menu* menu, uint8_t attr) {
  int found = -1;
  for (int i = 0; i < menu->Count; i++)
    if (RowIn(menu, i, attr)) found = found == -1 ? i : -2;
  return found;
}

bool ActiveFrame(const Menu* menu) { return ScreenChar(menu->Column, menu->Row) == 0xC9; }

std::string MessageLine() {
  std::string row = ScreenRow(25);
  size_t first = row.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

Menu* SubmenuAt(const Menu* menu, int i) {
  return menu->Kinds[i] == KindMenu ? static_cast<Menu*>(menu->Entries[i]) : nullptr;
}

// The action list is shared by the whole process, so a station empties it at both ends of its
// life.
Station::Station() { ClearScriptActions(); }
Station::~Station() { ClearScriptActions(); }

void Station::Load(Menu* root, bool mouse) {
  // WriteMenuFile deletes root, so the caller must not use the tree after this.
  WriteMenuFile(Folder, "LOCAL.MNU", root);
  Boot(mouse);
}

void Station::Boot(bool mouse) {
  ClearScriptActions();
  BootFolder(Folder, mouse);
}

int Station::Edit() { return RunQuinmox(); }
int Station::Run() { return RunQuinmox({"-NOEDIT"}); }

void BlockWrites(const ProgramFolder& folder, const char* name) {
  namespace fs = std::filesystem;
  // Must come before the permissions change, after which an ordinary user could no longer create
  // the directory.
  fs::create_directory(folder.Path() + "/" + name);
  fs::permissions(folder.Path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}
