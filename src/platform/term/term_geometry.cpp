// The PC screen's place on the terminal, and the mapping both ways.
#include "platform/term/term_geometry.h"

#include <algorithm>

TermPlacement TermPlace(int columns, int rows) {
  TermPlacement place;
  place.Fits = columns >= TermScreenColumns && rows >= TermScreenRows - 1;
  if (!place.Fits) return place;
  place.Left = (columns - TermScreenColumns) / 2;
  place.FirstRow = rows < TermScreenRows ? 1 : 0;
  place.Top = rows < TermScreenRows ? -1 : (rows - TermScreenRows) / 2;
  return place;
}

bool TermToTerminal(const TermPlacement& place, int pcColumn, int pcRow, int* column, int* row) {
  *column = pcColumn + place.Left;
  *row = pcRow + place.Top;
  return pcRow >= place.FirstRow;
}

bool TermToPc(const TermPlacement& place, int column, int row, int* pcColumn, int* pcRow) {
  int c = column - place.Left, r = row - place.Top;
  *pcColumn = std::clamp(c, 0, TermScreenColumns - 1);
  *pcRow = std::clamp(r, place.FirstRow, TermScreenRows - 1);
  return c == *pcColumn && r == *pcRow;
}
