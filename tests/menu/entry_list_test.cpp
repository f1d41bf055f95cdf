// Entry list operations: move, clip, paste and delete with the clipboard.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "menu/entry_list.h"
#include "support/program_state.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace {

// Counts destroyed CountedItem objects. Submenus are plain Menu objects and do not add to it.
int Destroyed = 0;

struct CountedItem : CommandItem {
  explicit CountedItem(const char* name) : CommandItem(name, "", "") {}
  ~CountedItem() override { Destroyed++; }
};

class EntryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptReset("/tmp");
    ResetProgramState();
    Destroyed = 0;
    menu = new Menu("", "", "", 1, 4);
  }
  void TearDown() override {
    // The saved background is freed here and set to null before the menu is deleted, so no
    // dangling pointer is left in the menu. A test that draws a second menu must do the same for
    // it.
    free(menu->SavedBackground);
    menu->SavedBackground = nullptr;
    delete menu;
    ResetProgramState();
  }
  void Add(const char* names) {
    // One entry per letter, so "AbC" gives an item, a submenu and an item, in that order.
    for (const char* c = names; *c; c++) {
      const char name[2] = {*c, 0};
      if (*c >= 'a' && *c <= 'z')
        menu->AddSubmenu(new Menu(name, "", "", 1, 4));
      else
        menu->AddCommand(new CountedItem(name));
    }
  }
  // Names and kinds in slot order: upper case items, lower case submenus.
  std::string Order() const {
    std::string out;
    for (int i = 0; i < menu->Count; i++) {
      out += menu->Entries[i]->Name;
      // Entries and Kinds are parallel arrays; this catches an operation that shifts one without
      // the other.
      EXPECT_EQ(menu->Kinds[i], out.back() >= 'a' ? KindMenu : KindCommand);
    }
    return out;
  }
  Menu* menu = nullptr;
};

TEST_F(EntryListTest, MoveShiftsTheEntriesBetweenAndRedraws) {
  // from and to are slots of the list "AbCD". Moving 0 to 3 takes A out, slides the others down
  // one slot and puts A last; 1 to 1 changes nothing but must still draw.
  struct Case { int16_t from, to; const char* order; } cases[] = {
      {0, 3, "bCDA"}, {3, 0, "DAbC"}, {1, 1, "AbCD"}, {2, 1, "ACbD"}, {1, 2, "ACbD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
    // Each case needs an unmoved list and an undrawn menu. The fixture's own TearDown then frees
    // the menu of the last round.
    TearDown();
    SetUp();
    Add("AbCD");
    MoveEntry(menu, c.from, c.to);
    EXPECT_EQ(Order(), c.order);
    ASSERT_NE(menu->SavedBackground, nullptr);   // drawn as the active window
    EXPECT_EQ(ScreenChar(3, 7), static_cast<uint8_t>(c.order[0]));
    EXPECT_EQ(ScreenChar(1, 4), 0xC9);
  }
}

TEST_F(EntryListTest, ClipTheOnlyEntryAndPasteItBack) {
  Add("A");
  MenuNode* entry = menu->Entries[0];
  ClipEntry(menu, 0);
  EXPECT_EQ(menu->Count, 0);
  EXPECT_EQ(Clipboard.Entry, entry);
  EXPECT_EQ(Clipboard.Kind, KindCommand);
  PasteEntry(menu);
  EXPECT_EQ(Order(), "A");
  EXPECT_EQ(menu->Entries[0], entry);
  EXPECT_EQ(Clipboard.Entry, nullptr);
  EXPECT_EQ(Clipboard.Kind, KindNone);
  EXPECT_EQ(Destroyed, 0);
}

TEST_F(EntryListTest, SecondClipDestroysTheFirstAndClosesTheGap) {
  Add("ABC");
  ClipEntry(menu, 0);
  // The first clip left "BC", so slot 1 is now C. The clipboard holds one entry, and taking C
  // destroys A.
  ClipEntry(menu, 1);
  EXPECT_EQ(Destroyed, 1);
  EXPECT_EQ(Order(), "B");
  EXPECT_STREQ(Clipboard.Entry->Name, "C");
}

TEST_F(EntryListTest, PasteAppendsASubmenuUnderItsNewParent) {
  Add("aB");
  Menu* other = new Menu("", "", "", 1, 4);
  ClipEntry(menu, 0);
  PasteEntry(other);
  ASSERT_EQ(other->Count, 1);
  EXPECT_EQ(other->Kinds[0], KindMenu);
  // The submenu was added under menu, so pasting must rewrite its parent link as well as the list.
  EXPECT_EQ(static_cast<Menu*>(other->Entries[0])->GetParent(), other);
  free(other->SavedBackground);
  other->SavedBackground = nullptr;
  delete other;
}

TEST_F(EntryListTest, PasteWithAnEmptyClipboardDrawsNothing) {
  Add("A");
  PasteEntry(menu);
  EXPECT_EQ(Order(), "A");
  // A null SavedBackground shows that the menu was not drawn.
  EXPECT_EQ(menu->SavedBackground, nullptr);
}

TEST_F(EntryListTest, PasteIntoAFullMenuKeepsTheClipboard) {
  // Z goes to the clipboard first, then the menu is filled to its 16 entries. The refused paste
  // must neither drop Z nor destroy it.
  Add("Z");
  ClipEntry(menu, 0);
  Add("ABCDEFGHIJKLMNOP");
  PasteEntry(menu);
  EXPECT_EQ(menu->Count, 16);
  EXPECT_NE(Clipboard.Entry, nullptr);
  EXPECT_EQ(Destroyed, 0);
}

TEST_F(EntryListTest, DeleteDestroysTheWholeSubtree) {
  Add("AbC");
  Menu* sub = static_cast<Menu*>(menu->Entries[1]);
  sub->AddCommand(new CountedItem("X"));
  sub->AddSubmenu(new Menu("y", "", "", 1, 4))->AddCommand(new CountedItem("Z"));
  DeleteEntry(menu, 1);
  // X and the Z nested one level deeper make two; the submenus themselves are not counted. The
  // list is then "AC", so the next delete of slot 1 takes C and brings the count to 3.
  EXPECT_EQ(Destroyed, 2);
  EXPECT_EQ(Order(), "AC");
  DeleteEntry(menu, 1);
  EXPECT_EQ(Destroyed, 3);
  EXPECT_EQ(Order(), "A");
}

}  // namespace
