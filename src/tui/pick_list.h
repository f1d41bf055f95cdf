// A framed, scrolling list of one-line texts: the user picks one with the
// cursor and page keys, Home and End, a first letter, or a bound hot key.
// The caller owns the list; the list owns its item texts.
#pragma once
#include <cstdint>

class PickList {
 public:
  PickList();
  PickList(int16_t left, int16_t top, int16_t width, int16_t height);
  virtual ~PickList();
  virtual int16_t FilterKey(int16_t key);   // every key read by Select; the base keeps it
  virtual void Idle();                      // called while Select waits; the base does nothing

  void SetGeometry(int16_t left, int16_t top, int16_t width, int16_t height);
  int16_t Add(int16_t index, const char* text);       // index -1 appends; the index, or -1
  int16_t GetText(int16_t index, char* buffer);       // buffer of width + 1; index, or -1
  const char* CurrentText() const;
  int16_t AddHotKey(int16_t key, int16_t result);     // slot, or -1 when all 100 are used
  void Sort(int16_t order);                           // 0 ascending, 1 descending
  void SetCurrent(int16_t index) { Current = index; }
  int16_t GetCurrent() const { return Current; }
  int16_t Run(int16_t index, int16_t frameAttr, int16_t textAttr, int16_t barAttr,
              int16_t shadowAttr);
  // Enter: the highlighted index; Esc: -1; a hot key: its result; -2 when empty.
  int16_t Select(int16_t frameAttr, int16_t textAttr, int16_t barAttr, int16_t shadowAttr);

 private:
  static constexpr int16_t MaxHotKeys = 100;

  void StepTo(int16_t index);
  void DrawPage(int16_t textAttr);
  void DrawItem(int16_t row, int16_t index, int16_t attr);
  void Up(int16_t textAttr);
  void Down(int16_t textAttr);
  void PageUp(int16_t textAttr);
  void PageDown(int16_t textAttr);
  void End(int16_t textAttr);
  void SearchLetter(int16_t key, int16_t textAttr);
  bool HotKey(int16_t key, int16_t* result);

  char** Items;          // Count texts, each a heap copy at least Width + 1 bytes
  int16_t Left, Right, Top, Bottom, Height, Width;
  int16_t HotKeyCount;
  int16_t HotKeys[MaxHotKeys];
  int16_t HotResults[MaxHotKeys];
  int16_t Current, BarRow, Count, Capacity;
};
