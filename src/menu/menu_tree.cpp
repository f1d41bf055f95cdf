// The menu tree classes: owned texts (on the heap or after the object), the
// entry and line tables, and the depth-first destruction of a subtree.
#include "menu/menu_tree.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include "menu/text_copy.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/out_of_memory.h"

namespace {

// ---- The blocks a tree is carved from ---------------------------------------
// Nodes made by NewMenu and NewCommandItem (a file's tree, a document's) and
// the entry tables are carved one after the other from a few large blocks,
// so a big tree costs few heap blocks and little beside its bytes. A block
// goes back to the heap once every piece carved from it is freed; pieces
// from elsewhere (nodes the editor makes with new) are freed as usual.
struct TreeBlock {
  void* Heap;      // as the heap gave it
  char* Start;     // where the pieces are carved from
  size_t Size, Used;
  size_t Live;   // pieces carved from it and not yet freed
};
// Blocks double from 2 KB to 1 MB; the next ones are large blocks of 8 MB
// that begin on a 2 MB boundary and ask the host for large pages.
constexpr size_t FirstBlockSize = size_t(1) << 11;
constexpr size_t LastSmallBlockSize = size_t(1) << 20;
constexpr size_t LargeBlockSize = size_t(1) << 23;
constexpr size_t LargePage = size_t(1) << 21;
constexpr int MaxTreeBlocks = 4096;   // beyond: pieces straight from the heap
TreeBlock Blocks[MaxTreeBlocks];      // in the order of their addresses
int BlockCount = 0;
int Current = -1;                     // the block pieces are carved from now
size_t NextBlockSize = FirstBlockSize;

// A tree expected this large is carved from large blocks from its start.
constexpr uint64_t LargeTreeFrom = uint64_t(1) << 20;

void* HeapBytes(size_t size) {
  void* bytes = ::operator new(size, std::nothrow);
  if (!bytes) OutOfMemoryAbort();
  return bytes;
}

// The block holding p, or nullptr.
TreeBlock* BlockOf(const void* p) {
  const char* at = static_cast<const char*>(p);
  int low = 0, high = BlockCount;
  while (low < high) {
    int mid = (low + high) / 2;
    if (Blocks[mid].Start <= at) low = mid + 1;
    else high = mid;
  }
  if (low == 0) return nullptr;
  TreeBlock* block = &Blocks[low - 1];
  return at < block->Start + block->Size ? block : nullptr;
}

// A new block, kept in address order; false when the table is full.
bool AddBlock(size_t least) {
  if (BlockCount == MaxTreeBlocks) return false;
  size_t size = NextBlockSize > least ? NextBlockSize : least;
  bool large = NextBlockSize >= LargePage;
  NextBlockSize = NextBlockSize < LastSmallBlockSize ? 2 * NextBlockSize : LargeBlockSize;
  void* heap = HeapBytes(large ? size + LargePage : size);
  char* start = static_cast<char*>(heap);
  if (large) {
    start += (LargePage - reinterpret_cast<uintptr_t>(heap) % LargePage) % LargePage;
    PcAdviseLargePages(start, size);
  }
  int at = BlockCount;
  while (at > 0 && Blocks[at - 1].Start > start) {
    Blocks[at] = Blocks[at - 1];
    --at;
  }
  Blocks[at] = {heap, start, size, 0, 0};
  ++BlockCount;
  Current = at;
  return true;
}

void DropBlock(TreeBlock* block) {
  ::operator delete(block->Heap);
  int at = int(block - Blocks);
  memmove(static_cast<void*>(block), block + 1, sizeof(TreeBlock) * size_t(BlockCount - at - 1));
  --BlockCount;
  if (Current == at) Current = -1;
  if (Current > at) --Current;
  if (BlockCount == 0) NextBlockSize = FirstBlockSize;
}

void* TreeBytes(size_t size) {
  size = (size + 7) & ~size_t(7);
  bool room = Current >= 0 && Blocks[Current].Size - Blocks[Current].Used >= size;
  if (!room && !AddBlock(size)) return HeapBytes(size);
  TreeBlock& block = Blocks[Current];
  void* piece = block.Start + block.Used;
  block.Used += size;
  ++block.Live;
  return piece;
}

// A block whose pieces are all freed goes back to the heap; once none is
// left, the next tree starts again with a small one.
void FreeTreeBytes(void* p) {
  TreeBlock* block = p ? BlockOf(p) : nullptr;
  if (!block) {
    ::operator delete(p);
    return;
  }
  if (--block->Live == 0) DropBlock(block);
}

// Copies the text and its NUL to `at` and moves `at` past them; returns
// where it went.
inline char* PutText(char*& at, SizedText text) {
  char* start = at;
  CopyText(at, text.Text, text.Length);
  at[text.Length] = 0;
  at += text.Length + 1;
  return start;
}

size_t StringsSize(const NodeTexts& texts) {
  return texts.Name.Length + texts.Info.Length + texts.Password.Length + 3;
}

// How many of the texts a line block takes and its size: at most MaxLines,
// and every offset must fit in two bytes.
int16_t LinesThatFit(const SizedText* texts, int16_t count, size_t* size) {
  int16_t n = count < 0 ? 0 : (count > MaxLines ? MaxLines : count);
  size_t total = 0;
  for (int16_t i = 0; i < n; ++i) total += texts[i].Length + 1;
  while (n > 0 && 2 * size_t(n) + total > 0xFFFF) total -= texts[--n].Length + 1;
  *size = n ? 2 * size_t(n) + total : 0;
  return n;
}

// The offsets table, then the texts.
void PutLines(char* block, const SizedText* texts, int16_t count) {
  char* at = block + 2 * count;
  for (int16_t i = 0; i < count; ++i) {
    uint16_t offset = uint16_t(at - block);
    memcpy(block + 2 * i, &offset, sizeof offset);
    PutText(at, texts[i]);
  }
}

// The first `count` texts measured, at most MaxLines of them (no more fit).
int16_t SizedLines(const char* const* texts, int16_t count, SizedText* sized) {
  int16_t n = count < 0 ? 0 : (count > MaxLines ? MaxLines : count);
  for (int16_t i = 0; i < n; ++i) sized[i] = Sized(texts[i]);
  return n;
}

NodeTexts SizedNodeTexts(const char* name, const char* info, const char* password) {
  return {Sized(name), Sized(info), Sized(password)};
}

}  // namespace

// The first large block is sized to the tree (in whole large pages), up to
// the size of the others.
void ExpectLargeTree(uint64_t bytes) {
  if (bytes < LargeTreeFrom) return;
  uint64_t pages = (bytes + LargePage - 1) / LargePage * LargePage;
  NextBlockSize = pages < LargeBlockSize ? size_t(pages) : LargeBlockSize;
}

char* CopyString(const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) OutOfMemoryAbort();
  memcpy(copy, text, length + 1);
  return copy;
}

void* MenuNode::operator new(size_t size) { return ::operator new(size); }
void MenuNode::operator delete(void* node) { FreeTreeBytes(node); }

MenuNode::MenuNode(const char* name, const char* info, const char* password)
    : Name(nullptr), Info(nullptr), Password(nullptr), InTail(0) {
  SetStrings(name, info, password);
}

MenuNode::MenuNode(char*& at, const NodeTexts& texts) : InTail(StringsInTail) {
  Name = PutText(at, texts.Name);
  Info = PutText(at, texts.Info);
  Password = PutText(at, texts.Password);
}

MenuNode::~MenuNode() {
  if (!(InTail & StringsInTail)) delete[] Name;
}

// The three texts one after the other in one block, which Name points at.
// The new block is made first, so a caller may pass the node's own strings.
void MenuNode::SetStrings(const char* name, const char* info, const char* password) {
  NodeTexts sized = SizedNodeTexts(name, info, password);
  char* block = new (std::nothrow) char[StringsSize(sized)];
  if (!block) OutOfMemoryAbort();
  char* at = block;
  char* texts[3] = {PutText(at, sized.Name), PutText(at, sized.Info), PutText(at, sized.Password)};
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

Menu::Menu(char* tail, const NodeTexts& texts, SizedText title, int16_t column, int16_t row)
    : MenuNode(tail, texts),
      Column(column),
      Row(row),
      LinesColour(DisplaySettings.DefaultMenuLines),
      TitleColour(DisplaySettings.DefaultMenuTitle),
      TextColour(DisplaySettings.DefaultMenuText),
      BarColour(DisplaySettings.DefaultMenuBar) {
  if (!title.Length) return;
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
  FreeTreeBytes(Entries);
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
  FreeTreeBytes(Entries);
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

// NewCommandItem made the room and found how many of the texts fit.
CommandItem::CommandItem(char* tail, const NodeTexts& texts, const SizedText* lines, int16_t count)
    : MenuNode(tail, texts), LineCount(count), Lines{nullptr} {
  if (LineCount == 0) return;
  Lines.Block = tail;
  PutLines(tail, lines, LineCount);
  InTail |= LinesInTail;
}

CommandItem::~CommandItem() {
  if (!(InTail & LinesInTail)) delete[] Lines.Block;
}

void CommandItem::SetLines(const char* const* texts, int16_t count) {
  SizedText sized[MaxLines];
  size_t size = 0;
  int16_t n = LinesThatFit(sized, SizedLines(texts, count, sized), &size);
  char* block = nullptr;
  if (n > 0) {
    block = new (std::nothrow) char[size];
    if (!block) OutOfMemoryAbort();
    PutLines(block, sized, n);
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
  texts[LineCount] = text;   // nullptr as ""
  int16_t before = LineCount;
  SetLines(texts, int16_t(before + 1));
  return LineCount > before ? before : -1;
}

SizedText Sized(const char* text) {
  if (!text) return {"", 0};
  return {text, strlen(text)};
}

Menu* NewMenu(const NodeTexts& texts, SizedText title, int16_t column, int16_t row) {
  size_t room = StringsSize(texts) + (title.Length ? title.Length + 1 : 0);
  void* bytes = TreeBytes(sizeof(Menu) + room);
  char* tail = static_cast<char*>(bytes) + sizeof(Menu);
  return ::new (bytes) Menu(tail, texts, title, column, row);
}

CommandItem* NewCommandItem(const NodeTexts& texts, const SizedText* lines, int16_t count) {
  size_t linesSize = 0;
  int16_t fit = LinesThatFit(lines, count, &linesSize);
  void* bytes = TreeBytes(sizeof(CommandItem) + StringsSize(texts) + linesSize);
  char* tail = static_cast<char*>(bytes) + sizeof(CommandItem);
  return ::new (bytes) CommandItem(tail, texts, lines, fit);
}

Menu* NewMenu(const char* name, const char* info, const char* password, const char* title,
              int16_t column, int16_t row) {
  return NewMenu(SizedNodeTexts(name, info, password), Sized(title), column, row);
}

CommandItem* NewCommandItem(const char* name, const char* info, const char* password,
                            const char* const* lines, int16_t count) {
  SizedText sized[MaxLines];
  return NewCommandItem(SizedNodeTexts(name, info, password), sized, SizedLines(lines, count, sized));
}
