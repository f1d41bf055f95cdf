// The hardware cursor of the active page: position, shape from the shape
// table (colour or monochrome), and saving and restoring both; the focus.
#include "tui/cursor.h"
#include "platform/pc.h"

namespace {

uint8_t ActivePage() {
  uint8_t mode, columns, page;
  BiosGetVideoMode(&mode, &columns, &page);
  return page;
}

}  // namespace

void SetCursor(int16_t column, int16_t row) {
  BiosSetCursorPos(ActivePage(), static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void FocusAt(int16_t column, int16_t row) {
  PcSetFocus(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void CursorVisible(int16_t shape) {
  struct Lines { uint8_t Start, End; };
  // Per shape: colour adapter, monochrome adapter.
  static const Lines kShapes[4][2] = {
      {{0x20, 0}, {0x20, 0}},   // hidden
      {{6, 7}, {11, 12}},       // underline
      {{4, 7}, {4, 7}},         // lower half
      {{0, 7}, {0, 12}},        // full block
  };
  bool mono = (BiosEquipment() & 0x30) == 0x30;
  Lines lines = shape >= 0 && shape <= 3 ? kShapes[shape][mono] : Lines{0, 0};
  BiosSetCursorShape(lines.Start, lines.End);
}

void SaveCursor(CursorState* state) {
  uint8_t page = ActivePage();
  uint8_t start, end, row, column;
  BiosReadCursor(page, &start, &end, &row, &column);
  state->Tag = page;
  state->Start = start;
  state->End = end;
  state->Row = row;
  state->Column = column;
}

int16_t RestoreCursor(const CursorState* state) {
  if (state->Tag == MouseTag) return -1;
  BiosSetCursorPos(static_cast<uint8_t>(state->Tag), static_cast<uint8_t>(state->Row),
                   static_cast<uint8_t>(state->Column));
  BiosSetCursorShape(static_cast<uint8_t>(state->Start), static_cast<uint8_t>(state->End));
  return 0;
}
