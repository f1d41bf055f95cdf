// The mouse driver's services: reset and detection, pointer show/hide,
// position in driver units (8 per cell), range, event handler, saved position.
#include "tui/mouse.h"

int16_t MouseReset() {
  return MouseDriverReset() == 0xFFFF ? -1 : 0;
}

void MouseShow() {
  MouseDriverShow();
}

void MouseHide() {
  MouseDriverHide();
}

int16_t MouseColumn() {
  uint16_t buttons, x, y;
  MouseDriverGetPos(&buttons, &x, &y);
  return static_cast<int16_t>(x);
}

int16_t MouseRow() {
  uint16_t buttons, x, y;
  MouseDriverGetPos(&buttons, &x, &y);
  return static_cast<int16_t>(y);
}

void MouseSetPosition(int16_t x, int16_t y) {
  MouseDriverSetPos(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void MouseSetHandler(MouseHandler handler, uint16_t mask) {
  MouseDriverSetHandler(handler, mask);
}

// A vector that is unset, or points at four zero bytes, means no driver.
int16_t MousePresent() {
  const uint8_t* vector = static_cast<const uint8_t*>(GetIntVector(0x33));
  if (!vector || (vector[0] == 0 && vector[1] == 0 && vector[2] == 0 && vector[3] == 0))
    return 0;
  uint16_t buttons;
  return static_cast<int16_t>(MouseDriverStatus(&buttons));
}

int16_t MouseButtonCount() {
  uint16_t buttons;
  MouseDriverStatus(&buttons);
  return static_cast<int16_t>(buttons);
}

int16_t MouseButtons() {
  uint16_t buttons, x, y;
  MouseDriverGetPos(&buttons, &x, &y);
  return static_cast<int16_t>(buttons);
}

void MouseSetRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  MouseDriverSetRange(0, static_cast<uint16_t>(xmin), static_cast<uint16_t>(xmax));
  MouseDriverSetRange(1, static_cast<uint16_t>(ymin), static_cast<uint16_t>(ymax));
}

void MouseSavePos(CursorState* state) {
  uint16_t buttons, x, y;
  MouseDriverGetPos(&buttons, &x, &y);
  state->Tag = MouseTag;
  state->Row = static_cast<int16_t>(y);
  state->Column = static_cast<int16_t>(x);
}

int16_t MouseRestorePos(const CursorState* state) {
  if (state->Tag != MouseTag) return -1;
  MouseDriverSetPos(static_cast<uint16_t>(state->Column), static_cast<uint16_t>(state->Row));
  return 0;
}

// The emulated driver draws its pointer as a recoloured cell and has no
// pointer shapes, so these two calls are accepted and change nothing.
void MouseSetGraphicsCursor(const uint16_t* block) {
  (void)block;
}

void MouseSetTextCursor(int16_t type, int16_t a, int16_t b) {
  (void)type;
  (void)a;
  (void)b;
}

void* GetIntVector(int16_t n) {
  return DosGetIntVector(n);
}
