// The colour picker: a chart of all 256 text attributes in their own colours,
// a mark moved with the arrow keys, the chosen attribute returned.
#pragma once
#include <cstdint>

// Opens the chart at column x, row y (panel x..x+53, y..y+19) with the mark on
// attribute. Enter: the marked attribute; Esc: attribute unchanged; -1 when
// the chart buffer cannot be had (nothing drawn).
int16_t ColourPicker(int16_t x, int16_t y, int16_t attribute);
