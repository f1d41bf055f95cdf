// The generated menu trees of the benchmarks.
#pragma once
#include <deque>
#include <string>
#include "menu/menu_tree.h"

// A tree of `items` command items, filled level by level: each menu holds up
// to 12 items and 4 submenus, every fourth item has a password.
inline Menu* GeneratedTree(int items) {
  Menu* root = new Menu("", "", "", 1, 4);
  root->SetTitle("MAIN MENU");
  std::deque<Menu*> open = {root};
  int made = 0;
  while (made < items && !open.empty()) {
    Menu* menu = open.front();
    open.pop_front();
    for (int i = 0; i < 12 && made < items; ++i, ++made) {
      std::string n = std::to_string(made);
      CommandItem* item = new CommandItem(("Program " + n).c_str(), ("Runs program number " + n).c_str(),
                                          made % 4 ? "" : "secret");
      item->AddLine(("CD \\APPS\\P" + n).c_str());
      item->AddLine(("P" + n + ".EXE /X").c_str());
      menu->AddCommand(item);
    }
    for (int i = 0; i < 4 && made < items; ++i) {
      Menu* sub = menu->AddSubmenu(new Menu(("Group " + std::to_string(made)).c_str(), "A group", "", 10, 6));
      sub->SetTitle("GROUP");
      open.push_back(sub);
    }
  }
  return root;
}
