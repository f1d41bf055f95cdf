// The in-memory menu tree: menus (inner nodes) and command items (leaves),
// both derived from MenuNode. Every object owns its strings and entries; a
// node's name, description and password share one block (Name at its start),
// replaced whole by SetStrings.
#pragma once
#include <cstdint>

enum EntryKind : int16_t { KindNone = 0, KindMenu = 1, KindCommand = 2 };

constexpr int16_t MaxEntries = 16;
constexpr int16_t MaxLines = 100;

class MenuNode {
 public:
  MenuNode(const char* name, const char* info, const char* password);
  virtual ~MenuNode();
  void SetStrings(const char* name, const char* info, const char* password);

  char* Name;
  char* Info;
  char* Password;
};

class Menu : public MenuNode {
 public:
  Menu(const char* name, const char* info, const char* password, int16_t column, int16_t row);
  ~Menu() override;
  Menu* AddSubmenu(Menu* menu);              // nullptr when full
  class CommandItem* AddCommand(class CommandItem* item);
  void SetParent(Menu* menu) { Parent = menu; }
  Menu* GetParent() const { return Parent; }
  void SetTitle(const char* text);
  void SetColours(int16_t lines, int16_t title, int16_t text, int16_t bar);

  Menu* Parent;
  MenuNode* Entries[MaxEntries];
  uint8_t* SavedBackground;
  char* Title;                 // nullptr when empty
  EntryKind Kinds[MaxEntries];
  int16_t Column, Row, Width, Height, Count, LastIndex;
  int16_t PointerColumn, PointerRow, PrevColumn, PrevRow, GrabColumn, GrabRow;
  int16_t LastKey, Current, HitIndex;
  int16_t LinesColour, TitleColour, TextColour, BarColour;
};

class CommandItem : public MenuNode {
 public:
  CommandItem(const char* name, const char* info, const char* password);
  CommandItem(const CommandItem&) = delete;   // Lines may point into the item
  CommandItem& operator=(const CommandItem&) = delete;
  ~CommandItem() override;
  int16_t AddLine(const char* text);         // index, or -1 when full

  // Slots 0..LineCount-1 hold the lines. The table grows with them (room
  // for LineRoom, at most MaxLines): the item's own slots first, then the
  // heap, so an item costs what its lines need.
  char** Lines;
  int16_t LineCount;
  int16_t LineRoom;

 private:
  static constexpr int16_t FirstLineSlots = 4;
  void GrowLines();
  char* FirstLines[FirstLineSlots];
};

// Copy of a string in a block of exactly its length plus one.
char* CopyString(const char* text);
