// The mouse driver (interrupt 0x33): pointer position in driver units (8 per
// cell), hide counter, range, and the event handler that host mouse input
// calls with the conditions that occurred, as the driver's interrupt would.
#include <utility>
#include "platform/pc/backend.h"

namespace {

struct MouseState {
  bool Present = false;
  int HideCount = 1;                 // a loaded driver starts hidden
  int X = 320, Y = 100;
  int Buttons = 0;
  int MinX = 0, MaxX = 639, MinY = 0, MaxY = 199;
  MouseHandler Handler = nullptr;
  uint16_t Mask = 0;
};
MouseState Mouse;
uint8_t DriverEntry[4] = {0xEA, 0x00, 0x00, 0xC8};  // what the vector points at

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void ClampPosition() {
  Mouse.X = Clamp(Mouse.X, Mouse.MinX, Mouse.MaxX);
  Mouse.Y = Clamp(Mouse.Y, Mouse.MinY, Mouse.MaxY);
}

// Software reset: pointer hidden once, centred, default range, no handler.
void SoftReset() {
  Mouse.HideCount = 1;
  Mouse.MinX = 0, Mouse.MaxX = 639, Mouse.MinY = 0, Mouse.MaxY = 199;
  Mouse.X = 320, Mouse.Y = 100;
  Mouse.Handler = nullptr;
  Mouse.Mask = 0;
}

// Condition bits of a button change: pressed bit, and the released bit above it.
uint16_t ButtonConditions(int before, int after) {
  static const int PressBit[3] = {1, 3, 5};   // left, right, middle
  uint16_t conditions = 0;
  for (int b = 0; b < 3; ++b) {
    bool was = before & (1 << b), is = after & (1 << b);
    if (!was && is) conditions |= uint16_t(1 << PressBit[b]);
    if (was && !is) conditions |= uint16_t(1 << (PressBit[b] + 1));
  }
  return conditions;
}

}  // namespace

void PcResetMouseDriver() { Mouse = MouseState(); }
void PcSetMousePresent(bool present) { Mouse.Present = present; }

// Without a driver the interrupt returns AX as it was given (0x21).
uint16_t MouseDriverReset() {
  if (!Mouse.Present) return 0x0021;
  SoftReset();
  return 0xFFFF;
}

// Without a driver AX stays 0, which callers read as "not installed".
uint16_t MouseDriverStatus(uint16_t* buttons) {
  if (buttons) *buttons = Mouse.Present ? 3 : 0;
  if (!Mouse.Present) return 0;
  SoftReset();
  return 0xFFFF;
}

void MouseDriverShow() {
  if (Mouse.Present && Mouse.HideCount > 0) --Mouse.HideCount;
}

void MouseDriverHide() {
  if (Mouse.Present) ++Mouse.HideCount;
}

void MouseDriverGetPos(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  *buttons = uint16_t(Mouse.Present ? Mouse.Buttons : 0);
  *x = uint16_t(Mouse.Present ? Mouse.X : 0);
  *y = uint16_t(Mouse.Present ? Mouse.Y : 0);
}

void MouseDriverSetPos(uint16_t x, uint16_t y) {
  if (!Mouse.Present) return;
  Mouse.X = int16_t(x);
  Mouse.Y = int16_t(y);
  ClampPosition();
}

// Drivers swap a minimum above the maximum.
void MouseDriverSetRange(int axis, uint16_t min, uint16_t max) {
  if (!Mouse.Present) return;
  int lo = int16_t(min), hi = int16_t(max);
  if (lo > hi) std::swap(lo, hi);
  (axis == 0 ? Mouse.MinX : Mouse.MinY) = lo;
  (axis == 0 ? Mouse.MaxX : Mouse.MaxY) = hi;
  ClampPosition();
}

void MouseDriverSetHandler(MouseHandler handler, uint16_t mask) {
  if (!Mouse.Present) return;
  Mouse.Handler = handler;
  Mouse.Mask = mask;
}

void* DosGetIntVector(int n) {
  return n == 0x33 && Mouse.Present ? DriverEntry : nullptr;
}

void PcMouseInput(int x, int y, int buttons) {
  if (!Mouse.Present) return;
  int oldX = Mouse.X, oldY = Mouse.Y, oldButtons = Mouse.Buttons;
  Mouse.X = x;
  Mouse.Y = y;
  Mouse.Buttons = buttons & 7;
  ClampPosition();
  uint16_t conditions = ButtonConditions(oldButtons, Mouse.Buttons);
  if (Mouse.X != oldX || Mouse.Y != oldY) conditions |= 1;
  if (conditions) PcNoteInput();
  uint16_t wanted = conditions & Mouse.Mask;
  if (Mouse.Handler && wanted)
    Mouse.Handler(wanted, uint16_t(Mouse.Buttons), uint16_t(Mouse.X), uint16_t(Mouse.Y));
}

bool PcPointerShown(int* x, int* y) {
  if (x) *x = Mouse.X;
  if (y) *y = Mouse.Y;
  return Mouse.Present && Mouse.HideCount == 0;
}

int PcPointerHideCount() { return Mouse.HideCount; }
bool PcMouseHandlerInstalled() { return Mouse.Present && Mouse.Handler != nullptr; }
