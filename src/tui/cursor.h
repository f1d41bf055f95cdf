// The hardware text cursor: place, shape, and saving and restoring both;
// and the focus, where the terminal rests its cursor for screen readers.
#pragma once
#include <cstdint>

constexpr int16_t MouseTag = 5000;   // tag of a CursorState that holds a mouse position

struct CursorState {
  int16_t Tag;     // active page, or MouseTag
  int16_t Start;   // first scan line
  int16_t End;     // last scan line
  int16_t Row;     // 0-based (or mouse y)
  int16_t Column;  // 0-based (or mouse x)
};

void SetCursor(int16_t column, int16_t row);    // 1-based
void CursorVisible(int16_t shape);              // 0 hidden, 1 underline, 2 half, 3 block
void SaveCursor(CursorState* state);
int16_t RestoreCursor(const CursorState* state); // 0, or -1 for a mouse record
// Where the user's attention is (1-based): the highlighted entry of a menu or
// a list. The terminal rests its cursor there while the cursor is hidden, so
// that screen readers follow the highlight; place and shape stay as they are.
void FocusAt(int16_t column, int16_t row);
