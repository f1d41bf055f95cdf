// The colour picker: the chart composed in a buffer and copied in one go, and
// the 3x3 mark drawn over it with the cells beneath kept aside.
#include "tui/colour_picker.h"
#include <cstdlib>
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

constexpr int ChartBytes = 16 * 48 * 2;

// The screen address and the cells under the mark, for one call.
struct MarkState {
  uint8_t* Base;
  int16_t RowLength;
  uint8_t Under[18];
};

// One mark character on the cell's own background; white on the black
// backgrounds 0 and 8 of the selected row, black elsewhere.
void PutMarkChar(const MarkState& mark, int16_t column, int16_t row, uint8_t ch, int16_t b) {
  uint8_t* cell = mark.Base + (row - 1) * mark.RowLength + (column - 1) * 2;
  cell[0] = ch;
  cell[1] = static_cast<uint8_t>((cell[1] & 0xF0) | (b == 0 || b == 8 ? 0x0F : 0x00));
}

void MarkCell(MarkState& mark, int16_t x, int16_t y, int16_t f, int16_t b, int16_t on) {
  int16_t left = static_cast<int16_t>(x + 3 + 3 * f), top = static_cast<int16_t>(y + 1 + b);
  int16_t right = static_cast<int16_t>(left + 2), bottom = static_cast<int16_t>(top + 2);
  if (!on) {
    WriteRect(left, top, right, bottom, mark.Under);
    return;
  }
  ReadRect(left, top, right, bottom, mark.Under);
  static const uint8_t Frame[3][3] = {{0xDA, 0xC4, 0xBF}, {0xB3, 0, 0xB3}, {0xC0, 0xC4, 0xD9}};
  for (int16_t r = 0; r < 3; ++r)
    for (int16_t c = 0; c < 3; ++c)
      if (Frame[r][c]) PutMarkChar(mark, left + c, top + r, Frame[r][c], b);
}

void FillChart(uint8_t* chart) {
  for (int b = 0; b < 16; ++b)
    for (int f = 0; f < 16; ++f) {
      uint8_t* cell = chart + (b * 48 + f * 3) * 2;
      uint8_t attr = static_cast<uint8_t>(b * 16 + f);
      const char text[] = " * ";
      for (int i = 0; i < 3; ++i) {
        cell[i * 2] = static_cast<uint8_t>(text[i]);
        cell[i * 2 + 1] = attr;
      }
    }
}

int16_t Wrap(int16_t value) { return value < 0 ? 15 : value > 15 ? 0 : value; }

}  // namespace

int16_t ColourPicker(int16_t x, int16_t y, int16_t attribute) {
  uint8_t* chart = static_cast<uint8_t*>(malloc(ChartBytes));
  if (!chart) return -1;
  MarkState mark{VideoBase(), RowBytes(), {}};
  int16_t savedRight = static_cast<int16_t>(x + 55), savedBottom = static_cast<int16_t>(y + 20);
  SavedRegion saved(x, y, savedRight, savedBottom);
  DrawPanel(x, y, static_cast<int16_t>(x + 53), static_cast<int16_t>(y + 19), 1, 15, 15, 7);
  FillChart(chart);
  WriteRect(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 2), static_cast<int16_t>(x + 50),
            static_cast<int16_t>(y + 17), chart);
  free(chart);
  int16_t f = static_cast<int16_t>(attribute & 0x0F), b = static_cast<int16_t>((attribute >> 4) & 0x0F);
  for (;;) {
    MarkCell(mark, x, y, f, b, 1);
    FocusAt(static_cast<int16_t>(x + 4 + 3 * f), static_cast<int16_t>(y + 2 + b));   // the sample's "*"
    int16_t key = GetKey(0);
    MarkCell(mark, x, y, f, b, 0);
    if (key == KeyEnter) {
      saved.Restore();
      return static_cast<int16_t>(b * 16 + f);
    }
    if (key == KeyUp) b = Wrap(static_cast<int16_t>(b - 1));
    if (key == KeyDown) b = Wrap(static_cast<int16_t>(b + 1));
    if (key == KeyLeft) f = Wrap(static_cast<int16_t>(f - 1));
    if (key == KeyRight) f = Wrap(static_cast<int16_t>(f + 1));
    if (key == KeyEsc) {
      saved.Restore();
      return attribute;
    }
  }
}
