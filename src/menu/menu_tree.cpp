// The menu tree classes: owned strings, the entry and line tables, and the
// depth-first destruction of a subtree.
#include "menu/menu_tree.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include "shell/globals.h"
#include "tui/out_of_memory.h"

char* CopyString(const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) OutOfMemoryAbort();
  memcpy(copy, text, length + 1);
  return copy;
}

MenuNode::MenuNode(const char* name, const char* info, const char* password)
    : Name(nullptr), Info(nullptr), Password(nullptr) {
  SetStrings(name, info, password);
}

MenuNode::~MenuNode() { delete[] Name; }

// The three texts one after the other in one block, which Name points at.
// The new block is made first, so a caller may pass the node's own strings.
void MenuNode::SetStrings(const char* name, const char* info, const char* password) {
  const char* texts[3] = {name ? name : "", info ? info : "", password ? password : ""};
  size_t lengths[3], total = 0;
  for (int i = 0; i < 3; ++i) total += (lengths[i] = strlen(texts[i])) + 1;
  char* block = new (std::nothrow) char[total];
  if (!block) OutOfMemoryAbort();
  char* starts[3];
  char* at = block;
  for (int i = 0; i < 3; ++i) {
    starts[i] = at;
    memcpy(at, texts[i], lengths[i] + 1);
    at += lengths[i] + 1;
  }
  delete[] Name;
  Name = starts[0];
  Info = starts[1];
  Password = starts[2];
}

Menu::Menu(const char* name, const char* info, const char* password, int16_t column, int16_t row)
    : MenuNode(name, info, password),
      Parent(nullptr),
      Entries{},
      SavedBackground(nullptr),
      Title(nullptr),
      Kinds{},
      Column(column),
      Row(row),
      Width(0),
      Height(0),
      Count(0),
      LastIndex(0),
      PointerColumn(0),
      PointerRow(0),
      PrevColumn(0),
      PrevRow(0),
      GrabColumn(0),
      GrabRow(0),
      LastKey(0),
      Current(0),
      HitIndex(0),
      LinesColour(DisplaySettings.DefaultMenuLines),
      TitleColour(DisplaySettings.DefaultMenuTitle),
      TextColour(DisplaySettings.DefaultMenuText),
      BarColour(DisplaySettings.DefaultMenuBar) {}

// Destroys the whole subtree, entry by entry in order, and a window image
// still held (SaveRegion's buffer comes from malloc).
Menu::~Menu() {
  delete[] Title;
  for (int16_t i = 0; i < Count; ++i) {
    if ((Kinds[i] == KindMenu || Kinds[i] == KindCommand) && Entries[i]) delete Entries[i];
  }
  free(SavedBackground);
}

Menu* Menu::AddSubmenu(Menu* menu) {
  if (Count >= MaxEntries || !menu) return nullptr;
  Entries[Count] = menu;
  Kinds[Count] = KindMenu;
  ++Count;
  menu->Parent = this;
  return menu;
}

CommandItem* Menu::AddCommand(CommandItem* item) {
  if (Count >= MaxEntries || !item) return nullptr;
  Entries[Count] = item;
  Kinds[Count] = KindCommand;
  ++Count;
  return item;
}

void Menu::SetTitle(const char* text) {
  char* newTitle = (text && text[0]) ? CopyString(text) : nullptr;
  delete[] Title;
  Title = newTitle;
}

void Menu::SetColours(int16_t lines, int16_t title, int16_t text, int16_t bar) {
  LinesColour = lines;
  TitleColour = title;
  TextColour = text;
  BarColour = bar;
}

CommandItem::CommandItem(const char* name, const char* info, const char* password)
    : MenuNode(name, info, password), Lines(FirstLines), LineCount(0), LineRoom(FirstLineSlots),
      FirstLines{} {}

CommandItem::~CommandItem() {
  for (int16_t i = 0; i < LineCount; ++i) delete[] Lines[i];
  if (Lines != FirstLines) delete[] Lines;
}

// Room for one more line: the item's own few slots first, then a table on
// the heap that doubles up to MaxLines.
void CommandItem::GrowLines() {
  int16_t room = int16_t(LineRoom * 2 < MaxLines ? LineRoom * 2 : MaxLines);
  char** grown = new (std::nothrow) char*[size_t(room)]();
  if (!grown) OutOfMemoryAbort();
  memcpy(grown, Lines, sizeof(char*) * size_t(LineCount));
  if (Lines != FirstLines) delete[] Lines;
  Lines = grown;
  LineRoom = room;
}

int16_t CommandItem::AddLine(const char* text) {
  if (LineCount >= MaxLines) return -1;
  if (LineCount >= LineRoom) GrowLines();
  Lines[LineCount] = CopyString(text);
  return LineCount++;
}
