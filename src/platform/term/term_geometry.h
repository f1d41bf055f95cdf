// Where the PC's 80x25 screen sits on the terminal: centred in a larger
// one, and on 24 rows without its top row (the title bar's top frame line).
// The one mapping between PC cells and terminal cells, used by the writer
// for everything it places and by the decoder for mouse reports. Pure.
#pragma once

constexpr int TermScreenColumns = 80;
constexpr int TermScreenRows = 25;

struct TermPlacement {
  bool Fits = true;         // the terminal shows the screen: at least 80x24
  int Left = 0, Top = 0;    // terminal cell (0-based) of PC cell (0, 0); Top -1 on 24 rows
  int FirstRow = 0;         // the first PC row shown: 1 on 24 rows
  bool operator==(const TermPlacement&) const = default;
};

// The placement on a terminal of this size.
TermPlacement TermPlace(int columns, int rows);
// PC cell (0-based) to terminal cell; false for a PC row not shown.
bool TermToTerminal(const TermPlacement& place, int pcColumn, int pcRow, int* column, int* row);
// Terminal cell (0-based) to the nearest PC cell shown; false when the
// terminal cell is outside the screen.
bool TermToPc(const TermPlacement& place, int column, int row, int* pcColumn, int* pcRow);
