// The in-memory menu tree: menus (inner nodes) and command items (leaves),
// both derived from MenuNode. Every object owns its texts and entries: a
// node's name, description and password share one block (Name at its start),
// an item's lines another, a menu's title its own; each is replaced whole
// (SetStrings, SetLines, SetTitle). A node made by NewMenu or NewCommandItem
// holds its first texts in its own allocation, right after the object; such
// nodes and the entry tables are carved from a few large blocks, so a tree
// read from a file costs few heap blocks however large it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

enum EntryKind : uint8_t { KindNone = 0, KindMenu = 1, KindCommand = 2 };

constexpr int16_t MaxEntries = 16;
constexpr int16_t MaxLines = 100;

// A text and its length, for texts whose length is known (a file's lines):
// the text need not end in a NUL.
struct SizedText {
  const char* Text;
  size_t Length;
};
SizedText Sized(const char* text);   // measured; nullptr as ""
// The three texts every node holds.
struct NodeTexts {
  SizedText Name, Info, Password;
};

class MenuNode {
 public:
  MenuNode(const char* name, const char* info, const char* password);
  virtual ~MenuNode();
  void SetStrings(const char* name, const char* info, const char* password);
  // Nodes come from the global operator new, some with room for their
  // texts after them (NewMenu, NewCommandItem); delete frees either whole.
  static void* operator new(size_t size);
  static void operator delete(void* node);

  char* Name;
  char* Info;
  char* Password;

 protected:
  enum : uint8_t { StringsInTail = 1, TitleInTail = 2, LinesInTail = 4 };
  // The three texts laid out at `at`, which is moved past them.
  MenuNode(char*& at, const NodeTexts& texts);
  uint8_t InTail;   // which texts live after the object rather than on the heap
};

class Menu : public MenuNode {
  uint8_t EntryRoom = 0;   // slots in the Entries and Kinds tables (first in the class: it packs)

 public:
  Menu(const char* name, const char* info, const char* password, int16_t column, int16_t row);
  ~Menu() override;
  Menu* AddSubmenu(Menu* menu);              // nullptr when full
  class CommandItem* AddCommand(class CommandItem* item);
  void ReserveEntries(int16_t count);         // room for count entries (at most 16)
  void SetParent(Menu* menu) { Parent = menu; }
  Menu* GetParent() const { return Parent; }
  void SetTitle(const char* text);
  void SetColours(int16_t lines, int16_t title, int16_t text, int16_t bar);

  int16_t Column, Row, Width = 0, Height = 0, Count = 0, LastIndex = 0;
  int16_t PointerColumn = 0, PointerRow = 0, PrevColumn = 0, PrevRow = 0, GrabColumn = 0, GrabRow = 0;
  int16_t LastKey = 0, Current = 0, HitIndex = 0;
  int16_t LinesColour, TitleColour, TextColour, BarColour;
  Menu* Parent = nullptr;
  // Slots 0..Count-1 hold the entries, the slots after them are clear. Both
  // tables share one block sized to the entries, grown as they are added.
  MenuNode** Entries = nullptr;
  EntryKind* Kinds = nullptr;
  uint8_t* SavedBackground = nullptr;
  char* Title = nullptr;       // nullptr when empty

 private:
  friend Menu* NewMenu(const NodeTexts&, SizedText, int16_t, int16_t);
  Menu(char* tail, const NodeTexts& texts, SizedText title, int16_t column, int16_t row);
  bool AddEntry(MenuNode* entry, EntryKind kind);
};

// An item's command lines, all in one block: a table of two-byte offsets
// from the block's start, one a line, then the texts one after the other.
struct CommandLines {
  const char* operator[](int i) const {
    uint16_t at;
    memcpy(&at, Block + 2 * i, sizeof at);
    return Block + at;
  }
  char* Block;
};

class CommandItem : public MenuNode {
 public:
  CommandItem(const char* name, const char* info, const char* password);
  CommandItem(const CommandItem&) = delete;
  CommandItem& operator=(const CommandItem&) = delete;
  ~CommandItem() override;
  // The index, or -1 when the item is full (100 lines, or 64 KB of them).
  int16_t AddLine(const char* text);
  // All lines replaced by the first of `count` texts that fit; the texts may
  // be the item's own.
  void SetLines(const char* const* texts, int16_t count);

  int16_t LineCount;           // first in the class: it packs
  CommandLines Lines;

 private:
  friend CommandItem* NewCommandItem(const NodeTexts&, const SizedText*, int16_t);
  CommandItem(char* tail, const NodeTexts& texts, const SizedText* lines, int16_t count);
};

// A node with its texts in its own allocation (title nullptr or "" for
// none; lines beyond what fits are not kept, as SetLines).
Menu* NewMenu(const char* name, const char* info, const char* password, const char* title,
              int16_t column, int16_t row);
CommandItem* NewCommandItem(const char* name, const char* info, const char* password,
                            const char* const* lines, int16_t count);
// The same for texts whose lengths are known, copied without measuring.
Menu* NewMenu(const NodeTexts& texts, SizedText title, int16_t column, int16_t row);
CommandItem* NewCommandItem(const NodeTexts& texts, const SizedText* lines, int16_t count);

// A tree of about `bytes` is about to be made (a big file is read): from
// now on its nodes are carved from the large blocks at once.
void ExpectLargeTree(uint64_t bytes);

// Copy of a string in a block of exactly its length plus one.
char* CopyString(const char* text);
