// The menu tree classes: construction, the full tables, string replacement
// and the destruction of a whole subtree.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "menu/menu_tree.h"
#include "shell/globals.h"

namespace {

// A command item that counts its destructions.
int Destroyed = 0;
// The override compiles only because the base destructor is virtual, so deleting one through a
// base pointer still reaches the count.
struct CountedItem : CommandItem {
  CountedItem() : CommandItem("x", "", "") {}
  ~CountedItem() override { ++Destroyed; }
};

TEST(MenuTree, NewMenuTakesTheDefaultColoursAndStartsClear) {
  DisplaySettings = DefaultDisplaySettings;
  // Four different values, so that a colour copied from the wrong setting shows up. The settings
  // are global, which is why the test puts the defaults back at its end.
  DisplaySettings.DefaultMenuLines = 0x11;
  DisplaySettings.DefaultMenuTitle = 0x22;
  DisplaySettings.DefaultMenuText = 0x33;
  DisplaySettings.DefaultMenuBar = 0x44;
  Menu menu("Name", "Info", "pw", 7, 9);
  EXPECT_STREQ(menu.Name, "Name");
  EXPECT_STREQ(menu.Info, "Info");
  EXPECT_STREQ(menu.Password, "pw");
  EXPECT_EQ(menu.Title, nullptr);
  EXPECT_EQ(menu.Parent, nullptr);
  EXPECT_EQ(menu.SavedBackground, nullptr);
  EXPECT_EQ(menu.Column, 7);
  EXPECT_EQ(menu.Row, 9);
  EXPECT_EQ(menu.LinesColour, 0x11);
  EXPECT_EQ(menu.TitleColour, 0x22);
  EXPECT_EQ(menu.TextColour, 0x33);
  EXPECT_EQ(menu.BarColour, 0x44);
  const int16_t working[] = {menu.Width,      menu.Height,  menu.Count,      menu.LastIndex,
                             menu.PointerColumn, menu.PointerRow, menu.PrevColumn, menu.PrevRow,
                             menu.GrabColumn, menu.GrabRow, menu.LastKey,    menu.Current,
                             menu.HitIndex};
  for (int16_t v : working) EXPECT_EQ(v, 0);
  DisplaySettings = DefaultDisplaySettings;
}

TEST(MenuTree, StringsAreOwnedCopies) {
  char name[] = "abc";
  CommandItem item(name, "", "");
  // Changing the caller's buffer after construction would show through if the item had kept the
  // pointer.
  name[0] = 'X';
  EXPECT_STREQ(item.Name, "abc");
  // SetStrings replaces all three, also when given the node's own strings.
  item.SetStrings(item.Name, "new info", item.Password);
  EXPECT_STREQ(item.Name, "abc");
  EXPECT_STREQ(item.Info, "new info");
  EXPECT_STREQ(item.Password, "");
}

TEST(MenuTree, FullMenuRefusesAnEntryAndKeepsNoParentLink) {
  Menu menu("", "", "", 1, 4);
  for (int i = 0; i < MaxEntries; ++i) {
    // Even slots take commands and odd ones submenus, so both add calls share one table and one
    // count, and Kinds must follow the slot number.
    if (i % 2) {
      Menu* sub = new Menu("s", "", "", 1, 4);
      ASSERT_EQ(menu.AddSubmenu(sub), sub);
      EXPECT_EQ(sub->GetParent(), &menu);
      EXPECT_EQ(menu.Kinds[i], KindMenu);
    } else {
      CommandItem* item = new CommandItem("c", "", "");
      ASSERT_EQ(menu.AddCommand(item), item);
      EXPECT_EQ(menu.Kinds[i], KindCommand);
    }
    EXPECT_EQ(menu.Count, i + 1);
  }
  // Both extras live on the stack. A refused add has to leave them with the caller, since a menu
  // deletes the entries it holds.
  Menu extra("e", "", "", 1, 4);
  CommandItem extraItem("e", "", "");
  EXPECT_EQ(menu.AddSubmenu(&extra), nullptr);
  EXPECT_EQ(menu.AddCommand(&extraItem), nullptr);
  EXPECT_EQ(extra.GetParent(), nullptr);
  EXPECT_EQ(menu.Count, MaxEntries);
}

TEST(MenuTree, FullItemRefusesALine) {
  CommandItem item("", "", "");
  for (int i = 0; i < MaxLines; ++i) ASSERT_EQ(item.AddLine(std::to_string(i).c_str()), i);
  EXPECT_EQ(item.AddLine("more"), -1);
  EXPECT_EQ(item.LineCount, MaxLines);
  // Each line's text is its own index, so slot 99 reads "99". The fixed index needs MaxLines to be
  // at least 100.
  EXPECT_STREQ(item.Lines[99], "99");
}

// A node made with its texts after it: each text replaced on its own, from
// the node's own texts too, and the node freed whole (the leak checker sees
// a text freed twice or never).
TEST(MenuTree, NodesHoldingTheirTextsReplaceThemLikeAnyNode) {
  const char* lines[] = {"CD \\APPS", "", "RUN /X"};
  CommandItem* item = NewCommandItem("Name", nullptr, "pw", lines, 3);
  EXPECT_STREQ(item->Name, "Name");
  EXPECT_STREQ(item->Info, "");
  EXPECT_STREQ(item->Password, "pw");
  ASSERT_EQ(item->LineCount, 3);
  EXPECT_STREQ(item->Lines[0], "CD \\APPS");
  EXPECT_STREQ(item->Lines[1], "");
  EXPECT_STREQ(item->Lines[2], "RUN /X");
  const char* own[] = {item->Lines[2], item->Lines[0]};
  item->SetLines(own, 2);
  EXPECT_STREQ(item->Lines[0], "RUN /X");
  EXPECT_STREQ(item->Lines[1], "CD \\APPS");
  EXPECT_EQ(item->AddLine("third"), 2);
  EXPECT_STREQ(item->Lines[2], "third");
  item->SetStrings(item->Password, item->Name, item->Info);
  EXPECT_STREQ(item->Name, "pw");
  EXPECT_STREQ(item->Info, "Name");
  item->SetLines(nullptr, 0);
  EXPECT_EQ(item->LineCount, 0);
  delete item;

  Menu* menu = NewMenu("M", "info", "", "TITLE", 3, 5);
  EXPECT_STREQ(menu->Title, "TITLE");
  EXPECT_EQ(menu->Column, 3);
  EXPECT_EQ(menu->Row, 5);
  menu->SetTitle(menu->Title);
  menu->SetStrings(menu->Info, menu->Name, "x");
  EXPECT_STREQ(menu->Title, "TITLE");
  EXPECT_STREQ(menu->Name, "info");
  menu->AddCommand(NewCommandItem("c", "", "", nullptr, 0));
  delete menu;
  Menu* untitled = NewMenu("", "", "", "", 1, 4);
  EXPECT_EQ(untitled->Title, nullptr);
  delete untitled;
}

// A line's place in its block is kept in two bytes: lines stop being taken
// where the next would not fit, the ones taken intact.
TEST(MenuTree, LinesStopWhereTheBlockIsFull) {
  std::vector<std::string> texts;
  std::vector<const char*> lines;
  for (int i = 0; i < MaxLines; ++i) texts.push_back(std::string(700, char('a' + i % 26)));
  for (const std::string& text : texts) lines.push_back(text.c_str());
  const int16_t fit = 0xFFFF / (2 + 701);   // 93
  CommandItem added("", "", "");
  for (int16_t i = 0; i < fit; ++i) ASSERT_EQ(added.AddLine(lines[i]), i);
  EXPECT_EQ(added.AddLine(lines[fit]), -1);
  CommandItem* made = NewCommandItem("", "", "", lines.data(), MaxLines);
  for (const CommandItem* item : {&added, made}) {
    ASSERT_EQ(item->LineCount, fit);
    for (int16_t i = 0; i < fit; ++i) ASSERT_EQ(item->Lines[i], texts[i]);
  }
  delete made;
}

TEST(MenuTree, EmptyTitleHoldsNoStorage) {
  Menu menu("", "", "", 1, 4);
  menu.SetTitle("MAIN");
  EXPECT_STREQ(menu.Title, "MAIN");
  // The argument is the storage about to be replaced, so SetTitle may not release it before
  // copying.
  menu.SetTitle(menu.Title);   // its own text
  EXPECT_STREQ(menu.Title, "MAIN");
  // An empty title is kept as null, not as "", so code that reads Title has to test for null
  // first.
  menu.SetTitle("");
  EXPECT_EQ(menu.Title, nullptr);
}

// Every item below the root goes, the clipboard's does not; a window image
// still held is freed with the menu (the leak checker sees it otherwise).
TEST(MenuTree, DestroyingTheRootDestroysTheWholeSubtreeOnly) {
  Destroyed = 0;
  // Also counted, but it dies only when the test returns, after the check. The expected 3 are the
  // one item each in root, sub and deeper.
  CountedItem outside;
  Menu* root = new Menu("", "", "", 1, 4);
  Menu* sub = root->AddSubmenu(new Menu("sub", "", "", 1, 4));
  Menu* deeper = sub->AddSubmenu(new Menu("deeper", "", "", 1, 4));
  root->AddCommand(new CountedItem);
  sub->AddCommand(new CountedItem);
  deeper->AddCommand(new CountedItem)->AddLine("a line");
  deeper->SetTitle("T");
  // Nothing here draws or closes the window, so only the menu's destructor can release this block.
  sub->SavedBackground = static_cast<uint8_t*>(malloc(64));
  delete root;
  EXPECT_EQ(Destroyed, 3);
}

}  // namespace
