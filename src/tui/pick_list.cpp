// The pick list: items on the heap, sorting, and the modal Select loop with
// its keys, scroll marks, letter search and hot keys.
#include "tui/pick_list.h"
#include <cstdlib>
#include <cstring>
#include "platform/pc.h"
#include "platform/ascii.h"
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

// Both the first allocation and each later growth of the pointer array use this step, so the array
// is reallocated once per ten items added.
constexpr int16_t CapacityStep = 10;

}  // namespace

// The window has no interior until SetGeometry gives it one.
PickList::PickList() : PickList(0, 0, 0, 0) {}

// Capacity is taken from the outcome of malloc: without heap it is 0, so the first Add goes to
// realloc with a null pointer, which then allocates afresh.
PickList::PickList(int16_t left, int16_t top, int16_t width, int16_t height)
    : Items(static_cast<char**>(malloc(CapacityStep * sizeof(char*)))),
      HotKeyCount(0), Current(0), BarRow(0), Count(0), Capacity(Items ? CapacityStep : 0) {
  SetGeometry(left, top, width, height);
}

PickList::~PickList() {
  for (int16_t i = 0; i < Count; ++i) free(Items[i]);
  free(Items);
}

int16_t PickList::FilterKey(int16_t key) { return key; }

void PickList::Idle() {}

// Left, Top, Right and Bottom are the frame itself, and width and height count only the cells
// inside it. With left 10 and width 20, Right is 31 and the texts fill columns 11 to 30.
void PickList::SetGeometry(int16_t left, int16_t top, int16_t width, int16_t height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  Right = static_cast<int16_t>(left + width + 1);
  Bottom = static_cast<int16_t>(top + height + 1);
}

// A text longer than the width is kept whole (the screen shows its first
// Width characters), so sorting and the letter search see all of it.
int16_t PickList::Add(int16_t index, const char* text) {
  if (index == -1) index = Count;
  if (index < 0 || index > Count || Count == INT16_MAX) return -1;
  if (Count == Capacity) {
    int16_t grown = static_cast<int16_t>(Capacity + CapacityStep);
    // The result goes to a separate pointer because a failed realloc leaves the old array
    // allocated, and the list must keep it.
    char** larger = static_cast<char**>(realloc(Items, grown * sizeof(char*)));
    if (!larger) return -1;
    Items = larger;
    Capacity = grown;
  }
  size_t length = strlen(text);
  // The copy is made before any pointer moves, so a failure here leaves the items as they were.
  // calloc supplies the terminating NUL and zeroes the padding up to Width.
  char* item = static_cast<char*>(calloc((length > size_t(Width) ? length : Width) + 1, 1));
  if (!item) return -1;
  memcpy(item, text, length);
  memmove(Items + index + 1, Items + index, (Count - index) * sizeof(char*));
  Items[index] = item;
  ++Count;
  return index;
}

// Unlike CurrentText, this cuts the text to Width characters. On -1 the buffer is left untouched.
int16_t PickList::GetText(int16_t index, char* buffer) {
  if (index < 0 || index > Count - 1) return -1;
  size_t length = strnlen(Items[index], Width > 0 ? Width : 0);
  memcpy(buffer, Items[index], length);
  buffer[length] = 0;
  return index;
}

// The pointer still belongs to the list. An empty list, or a Current set out of range, gives an
// empty string.
const char* PickList::CurrentText() const {
  return Current >= 0 && Current < Count ? Items[Current] : "";
}

int16_t PickList::AddHotKey(int16_t key, int16_t result) {
  if (HotKeyCount >= MaxHotKeys) return -1;
  HotKeys[HotKeyCount] = key;
  HotResults[HotKeyCount] = result;
  return HotKeyCount++;
}

// Selection sort; the first of equal texts stays first. Items are exchanged
// by pointer, which needs no buffer of its own.
void PickList::Sort(int16_t order) {
  if (order != 0 && order != 1) return;
  for (int16_t i = 0; i + 1 < Count; ++i) {
    int16_t best = i;
    for (int16_t j = static_cast<int16_t>(i + 1); j < Count; ++j) {
      // strcmp orders by character code, so "Z" comes before "a". Current is not adjusted and may
      // name a different text after sorting.
      int compared = strcmp(Items[j], Items[best]);
      if (order == 0 ? compared < 0 : compared > 0) best = j;
    }
    if (best == i) continue;
    char* swap = Items[i];
    Items[i] = Items[best];
    Items[best] = swap;
  }
}

int16_t PickList::Run(int16_t index, int16_t frameAttr, int16_t textAttr, int16_t barAttr,
                      int16_t shadowAttr) {
  SetCurrent(index);
  return Select(frameAttr, textAttr, barAttr, shadowAttr);
}

// Steps Current forward from where it is to index; the bar row follows down
// to the last row of the window.
void PickList::StepTo(int16_t index) {
  while (Current < index) {
    ++Current;
    if (BarRow < Height - 1) ++BarRow;
  }
}

void PickList::DrawItem(int16_t row, int16_t index, int16_t attr) {
  PutField(static_cast<int16_t>(Left + 1), static_cast<int16_t>(Top + 1 + row), Width,
           Items[index], attr);
}

// Current - BarRow is the index of the item in the top row, a relation each movement has to keep.
// Rows past the last item are not drawn.
void PickList::DrawPage(int16_t textAttr) {
  int16_t first = static_cast<int16_t>(Current - BarRow);
  for (int16_t r = 0; r < Height; ++r)
    if (first + r < Count) DrawItem(r, static_cast<int16_t>(first + r), textAttr);
}

void PickList::Up(int16_t textAttr) {
  if (Current == 0) {
    // Wrapping needs no redraw, since the whole list is on screen; a longer list stops at its end
    // instead.
    if (Count <= Height) Current = BarRow = static_cast<int16_t>(Count - 1);
    return;
  }
  // The scroll frees the top row, which Select fills when it next draws the highlighted item.
  if (BarRow == 0)
    ScrollDown(Left + 1, Top + 1, Right - 1, Bottom - 1, 1, textAttr);
  else
    --BarRow;
  --Current;
}

void PickList::Down(int16_t textAttr) {
  if (Current == Count - 1) {
    if (Count <= Height) Current = BarRow = 0;
    return;
  }
  if (BarRow == Height - 1)
    ScrollUp(Left + 1, Top + 1, Right - 1, Bottom - 1, 1, textAttr);
  else
    ++BarRow;
  ++Current;
}

// The bar keeps its row while the page moves. With Height 8, Current 10 and BarRow 3, first would
// be -1, becomes 0, and Current ends at 3.
void PickList::PageUp(int16_t textAttr) {
  int16_t first = static_cast<int16_t>(Current - BarRow - Height);
  if (first < 0) first = 0;
  Current = static_cast<int16_t>(first + BarRow);
  DrawPage(textAttr);
}

void PickList::PageDown(int16_t textAttr) {
  if (Count <= Height) return;
  int16_t first = static_cast<int16_t>(Current - BarRow + Height);
  // The last page stays full: with 20 items, Height 8, Current 10 and BarRow 3, first goes from 7
  // to 15, is cut to 12, and Current becomes 15.
  if (first > Count - Height) first = static_cast<int16_t>(Count - Height);
  Current = static_cast<int16_t>(first + BarRow);
  DrawPage(textAttr);
}

void PickList::End(int16_t textAttr) {
  Current = static_cast<int16_t>(Count - 1);
  BarRow = Current < Height - 1 ? Current : static_cast<int16_t>(Height - 1);
  DrawPage(textAttr);
}

// The next item after the highlighted one that starts with the key in upper
// case, wrapping once to the top; the highlighted item is looked at last.
void PickList::SearchLetter(int16_t key, int16_t textAttr) {
  // Extended keys start at 1000 and stop here, but Select still offers them to HotKey.
  if (key < 0 || key >= 128) return;
  char wanted = UpperAscii(static_cast<char>(key));
  int16_t oldCurrent = Current, oldBar = BarRow;
  for (int16_t i = static_cast<int16_t>(Current + 1); i < Count; ++i) {
    if (Items[i][0] != wanted) continue;
    StepTo(i);
    DrawPage(textAttr);
    return;
  }
  // StepTo only moves forward, so the second pass has to start from the top; the old position is
  // put back if nothing matches.
  Current = BarRow = 0;
  for (int16_t i = 0; i <= oldCurrent; ++i) {
    if (Items[i][0] != wanted) continue;
    StepTo(i);
    DrawPage(textAttr);
    return;
  }
  Current = oldCurrent;
  BarRow = oldBar;
}

bool PickList::HotKey(int16_t key, int16_t* result) {
  for (int16_t i = 0; i < HotKeyCount; ++i) {
    // When a key is bound twice, the first binding wins.
    if (HotKeys[i] != key) continue;
    *result = HotResults[i];
    return true;
  }
  return false;
}

int16_t PickList::Select(int16_t frameAttr, int16_t textAttr, int16_t barAttr,
                         int16_t shadowAttr) {
  if (Count == 0) return -2;
  int16_t requested = Current;
  Current = BarRow = 0;
  int16_t savedRight = static_cast<int16_t>(Right + 2), savedBottom = static_cast<int16_t>(Bottom + 1);
  SavedRegion saved(Left, Top, savedRight, savedBottom);
  auto close = [&](int16_t result) {
    saved.Restore();
    return result;
  };
  DrawBox(Left, Top, Right, Bottom, 1, frameAttr);
  ClearBox(Left, Top, Right, Bottom, textAttr);
  if (shadowAttr != -1) DrawShadow(Left, Top, Right, Bottom, shadowAttr);
  if (Count > Height) {
    PutCell(Right, Top, 0x1E, frameAttr);
    PutCell(Right, Bottom, 0x1F, frameAttr);
  }
  if (requested >= 0 && requested < Count) StepTo(requested);
  DrawPage(textAttr);
  for (;;) {
    DrawItem(BarRow, Current, barAttr);
    FocusAt(static_cast<int16_t>(Left + 1), static_cast<int16_t>(Top + 1 + BarRow));
    while (!DosInputStatus()) Idle();
    int16_t key = GetKey(0);
    DrawItem(BarRow, Current, textAttr);
    key = FilterKey(key);
    int16_t result = 0;
    switch (key) {
      case KeyEnter: return close(Current);
      case KeyUp: Up(textAttr); break;
      case KeyDown: Down(textAttr); break;
      case KeyPgUp: PageUp(textAttr); break;
      case KeyPgDn: PageDown(textAttr); break;
      case KeyHome:
        Current = BarRow = 0;
        DrawPage(textAttr);
        break;
      case KeyEnd: End(textAttr); break;
      default:
        SearchLetter(key, textAttr);
        if (HotKey(key, &result)) return close(result);
    }
    if (key == KeyEsc) return close(-1);
  }
}
