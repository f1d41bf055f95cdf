// The menu tree classes: owned texts (on the heap or after the object), the
// entry and line tables, and the depth-first destruction of a subtree.
#include "menu/menu_tree.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include "shell/globals.h"
#include "tui/out_of_memory.h"

namespace {

void* TreeBytes(size_t size) {
  void* bytes = ::operator new(size, std::nothrow);
  if (!bytes) OutOfMemoryAbort();
  return bytes;
}

size_t TextSize(const char* text) { return strlen(text) + 1; }

// Copies text to `at` and moves `at` past it; returns where it went.
char* PutText(char*& at, const char* text) {
  char* start = at;
  size_t size = TextSize(text);
  memcpy(at, text, size);
  at += size;
  return start;
}

size_t StringsSize(const char* name, const char* info, const char* password) {
  return TextSize(name) + TextSize(info) + TextSize(password);
}

// How many of the texts a line block takes and its size: at most MaxLines,
// and every offset must fit in two bytes.
int16_t LinesThatFit(const char* const* texts, int16_t count, size_t* size) {
  int16_t n = count < 0 ? 0 : (count > MaxLines ? MaxLines : count);
  size_t total = 0;
  for (int16_t i = 0; i < n; ++i) total += TextSize(texts[i]);
  while (n > 0 && 2 * size_t(n) + total > 0xFFFF) total -= TextSize(texts[--n]);
  *size = n ? 2 * size_t(n) + total : 0;
  return n;
}

// The offsets table, then the texts.
void PutLines(char* block, const char* const* texts, int16_t count) {
  char* at = block + 2 * count;
  for (int16_t i = 0; i < count; ++i) {
    uint16_t offset = uint16_t(at - block);
    memcpy(block + 2 * i, &offset, sizeof offset);
    PutText(at, texts[i]);
  }
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

char* CopyString(const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) OutOfMemoryAbort();
  memcpy(copy, text, length + 1);
  return copy;
}

void* MenuNode::operator new(size_t size) { return ::operator new(size); }
void MenuNode::operator delete(void* node) { ::operator delete(node); }

MenuNode::MenuNode(const char* name, const char* info, const char* password)
    : Name(nullptr), Info(nullptr), Password(nullptr), InTail(0) {
  SetStrings(name, info, password);
}

MenuNode::MenuNode(char*& at, const char* name, const char* info, const char* password)
    : InTail(StringsInTail) {
  Name = PutText(at, OrEmpty(name));
  Info = PutText(at, OrEmpty(info));
  Password = PutText(at, OrEmpty(password));
}

MenuNode::~MenuNode() {
  if (!(InTail & StringsInTail)) delete[] Name;
}

// The three texts one after the other in one block, which Name points at.
// The new block is made first, so a caller may pass the node's own strings.
void MenuNode::SetStrings(const char* name, const char* info, const char* password) {
  name = OrEmpty(name), info = OrEmpty(info), password = OrEmpty(password);
  char* block = new (std::nothrow) char[StringsSize(name, info, password)];
  if (!block) OutOfMemoryAbort();
  char* at = block;
  char* texts[3] = {PutText(at, name), PutText(at, info), PutText(at, password)};
  if (!(InTail & StringsInTail)) delete[] Name;
  InTail &= uint8_t(~StringsInTail);
  Name = texts[0];
  Info = texts[1];
  Password = texts[2];
}

Menu::Menu(const char* name, const char* info, const char* password, int16_t column, int16_t row)
    : MenuNode(name, info, password),
      Column(column),
      Row(row),
      LinesColour(DisplaySettings.DefaultMenuLines),
      TitleColour(DisplaySettings.DefaultMenuTitle),
      TextColour(DisplaySettings.DefaultMenuText),
      BarColour(DisplaySettings.DefaultMenuBar) {}

Menu::Menu(char* tail, const char* name, const char* info, const char* password, const char* title,
           int16_t column, int16_t row)
    : MenuNode(tail, name, info, password),
      Column(column),
      Row(row),
      LinesColour(DisplaySettings.DefaultMenuLines),
      TitleColour(DisplaySettings.DefaultMenuTitle),
      TextColour(DisplaySettings.DefaultMenuText),
      BarColour(DisplaySettings.DefaultMenuBar) {
  if (!title[0]) return;
  Title = PutText(tail, title);
  InTail |= TitleInTail;
}

// Destroys the whole subtree, entry by entry in order, and a window image
// still held (SaveRegion's buffer comes from malloc).
Menu::~Menu() {
  if (!(InTail & TitleInTail)) delete[] Title;
  for (int16_t i = 0; i < Count; ++i) {
    if ((Kinds[i] == KindMenu || Kinds[i] == KindCommand) && Entries[i]) delete Entries[i];
  }
  ::operator delete(Entries);
  free(SavedBackground);
}

// Entries and Kinds in one block: the pointers, then a byte a slot.
void Menu::ReserveEntries(int16_t count) {
  if (count > MaxEntries) count = MaxEntries;
  if (count <= EntryRoom) return;
  size_t room = size_t(count);
  MenuNode** entries = static_cast<MenuNode**>(TreeBytes(room * (sizeof(MenuNode*) + sizeof(EntryKind))));
  EntryKind* kinds = reinterpret_cast<EntryKind*>(entries + room);
  memset(static_cast<void*>(entries), 0, room * (sizeof(MenuNode*) + sizeof(EntryKind)));
  if (Count > 0) {
    memcpy(static_cast<void*>(entries), Entries, sizeof(MenuNode*) * size_t(Count));
    memcpy(kinds, Kinds, sizeof(EntryKind) * size_t(Count));
  }
  ::operator delete(Entries);
  Entries = entries;
  Kinds = kinds;
  EntryRoom = uint8_t(count);
}

// The tables double as they fill, from four slots up to sixteen.
bool Menu::AddEntry(MenuNode* entry, EntryKind kind) {
  if (Count >= MaxEntries || !entry) return false;
  if (Count >= EntryRoom) ReserveEntries(int16_t(EntryRoom ? 2 * EntryRoom : 4));
  Entries[Count] = entry;
  Kinds[Count] = kind;
  ++Count;
  return true;
}

Menu* Menu::AddSubmenu(Menu* menu) {
  if (!AddEntry(menu, KindMenu)) return nullptr;
  menu->Parent = this;
  return menu;
}

CommandItem* Menu::AddCommand(CommandItem* item) { return AddEntry(item, KindCommand) ? item : nullptr; }

void Menu::SetTitle(const char* text) {
  char* newTitle = (text && text[0]) ? CopyString(text) : nullptr;
  if (!(InTail & TitleInTail)) delete[] Title;
  InTail &= uint8_t(~TitleInTail);
  Title = newTitle;
}

void Menu::SetColours(int16_t lines, int16_t title, int16_t text, int16_t bar) {
  LinesColour = lines;
  TitleColour = title;
  TextColour = text;
  BarColour = bar;
}

CommandItem::CommandItem(const char* name, const char* info, const char* password)
    : MenuNode(name, info, password), LineCount(0), Lines{nullptr} {}

CommandItem::CommandItem(char* tail, const char* name, const char* info, const char* password,
                         const char* const* texts, int16_t count)
    : MenuNode(tail, name, info, password), LineCount(0), Lines{nullptr} {
  size_t size = 0;   // NewCommandItem made the room
  LineCount = LinesThatFit(texts, count, &size);
  if (LineCount == 0) return;
  Lines.Block = tail;
  PutLines(tail, texts, LineCount);
  InTail |= LinesInTail;
}

CommandItem::~CommandItem() {
  if (!(InTail & LinesInTail)) delete[] Lines.Block;
}

void CommandItem::SetLines(const char* const* texts, int16_t count) {
  size_t size = 0;
  int16_t n = LinesThatFit(texts, count, &size);
  char* block = nullptr;
  if (n > 0) {
    block = new (std::nothrow) char[size];
    if (!block) OutOfMemoryAbort();
    PutLines(block, texts, n);
  }
  if (!(InTail & LinesInTail)) delete[] Lines.Block;
  InTail &= uint8_t(~LinesInTail);
  Lines.Block = block;
  LineCount = n;
}

// The block is rebuilt with the line added.
int16_t CommandItem::AddLine(const char* text) {
  if (LineCount >= MaxLines) return -1;
  const char* texts[MaxLines];
  for (int16_t i = 0; i < LineCount; ++i) texts[i] = Lines[i];
  texts[LineCount] = OrEmpty(text);
  int16_t before = LineCount;
  SetLines(texts, int16_t(before + 1));
  return LineCount > before ? before : -1;
}

Menu* NewMenu(const char* name, const char* info, const char* password, const char* title,
              int16_t column, int16_t row) {
  name = OrEmpty(name), info = OrEmpty(info), password = OrEmpty(password), title = OrEmpty(title);
  size_t room = StringsSize(name, info, password) + (title[0] ? TextSize(title) : 0);
  void* bytes = TreeBytes(sizeof(Menu) + room);
  char* tail = static_cast<char*>(bytes) + sizeof(Menu);
  return ::new (bytes) Menu(tail, name, info, password, title, column, row);
}

CommandItem* NewCommandItem(const char* name, const char* info, const char* password,
                            const char* const* lines, int16_t count) {
  name = OrEmpty(name), info = OrEmpty(info), password = OrEmpty(password);
  size_t linesSize = 0;
  LinesThatFit(lines, count, &linesSize);
  size_t room = StringsSize(name, info, password) + linesSize;
  void* bytes = TreeBytes(sizeof(CommandItem) + room);
  char* tail = static_cast<char*>(bytes) + sizeof(CommandItem);
  return ::new (bytes) CommandItem(tail, name, info, password, lines, count);
}
