// Video BIOS services (interrupt 0x10) on the text screen in memory, and what
// a backend reads to show it. Cursor places and shape live in the BIOS data
// area, as the BIOS keeps them.
#include <cstring>

#include "platform/pc/backend.h"

namespace {

constexpr uint16_t BdaVideoMode = 0x0049;
constexpr uint16_t BdaPageSize = 0x004C;
constexpr uint16_t BdaCursorPos = 0x0050;   // 8 words: column, row per page
constexpr uint16_t BdaCursorEnd = 0x0060;
constexpr uint16_t BdaCursorStart = 0x0061;
constexpr uint16_t BdaActivePage = 0x0062;
constexpr uint16_t BdaModeRegister = 0x0065;
constexpr uint8_t BlinkBit = 0x20;
constexpr uint32_t VideoWindow = 0x8000;    // bytes of video memory we address

bool Monochrome() { return (BiosEquipment() & 0x30) == 0x30; }
uint16_t VideoSegment() { return Monochrome() ? 0xB000 : 0xB800; }
int Columns() { return PeekWord(BiosDataSeg, BdaScreenCols); }
int Rows() { return PeekByte(BiosDataSeg, BdaScreenRows) + 1; }

uint32_t PageStart(uint8_t page) {
  if (page == PeekByte(BiosDataSeg, BdaActivePage)) return PeekWord(BiosDataSeg, BdaPageOffset);
  return uint32_t(page & 7) * PeekWord(BiosDataSeg, BdaPageSize);
}

void PutCell(uint32_t offset, uint8_t ch, uint8_t attr) {
  if (offset + 1 >= VideoWindow) return;  // past the adapter's memory
  PokeByte(VideoSegment(), uint16_t(offset), ch);
  PokeByte(VideoSegment(), uint16_t(offset + 1), attr);
}

uint16_t CellWord(int row, int column) {
  uint32_t offset = PageStart(PeekByte(BiosDataSeg, BdaActivePage)) + uint32_t(row * Columns() + column) * 2;
  return offset + 1 < VideoWindow ? PeekWord(VideoSegment(), uint16_t(offset)) : 0;
}

void SetCellWord(int row, int column, uint16_t word) {
  uint32_t offset = PageStart(PeekByte(BiosDataSeg, BdaActivePage)) + uint32_t(row * Columns() + column) * 2;
  PutCell(offset, uint8_t(word), uint8_t(word >> 8));
}

// What the screen showed when a backend last asked whether it changed.
// Programs write video memory through plain pointers, as on the PC, so the
// mark is kept by comparison rather than by catching each write.
struct ShownScreen {
  uint8_t Cells[80 * 25 * 2];
  int Cursor[4];                      // column, row, start and end line
  int Focus[2];                       // column, row
  int Blink, Pointer, PointerX, PointerY;
  bool operator==(const ShownScreen& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(sizeof(ShownScreen) == 80 * 25 * 2 + 10 * sizeof(int), "no padding to compare");
ShownScreen LastShown;
bool LastShownValid = false;
int FocusColumn = -1, FocusRow = -1;

struct Window { int top, left, bottom, right; };

// The window clipped to the screen; false when nothing of it is left.
bool ClipWindow(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, Window* w) {
  *w = {top, left, bottom < Rows() ? bottom : Rows() - 1, right < Columns() ? right : Columns() - 1};
  return w->top <= w->bottom && w->left <= w->right;
}

void BlankRow(const Window& w, int row, uint8_t attr) {
  for (int c = w.left; c <= w.right; ++c) SetCellWord(row, c, uint16_t(0x20 | attr << 8));
}

void CopyRow(const Window& w, int from, int to) {
  for (int c = w.left; c <= w.right; ++c) SetCellWord(to, c, CellWord(from, c));
}

// Moves the window's rows by lines toward its top (step 1) or its bottom
// (step -1), starting at that edge, and blanks the rows left behind. Lines 0
// (or more lines than the window has) blanks the whole window.
void ScrollWindow(int step, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  Window w;
  if (!ClipWindow(top, left, bottom, right, &w)) return;
  int height = w.bottom - w.top + 1;
  int n = (lines == 0 || lines > height) ? height : lines;
  int edge = step > 0 ? w.top : w.bottom;
  for (int i = 0; i < height - n; ++i) CopyRow(w, edge + (i + n) * step, edge + i * step);
  for (int i = height - n; i < height; ++i) BlankRow(w, edge + i * step, attr);
}

}  // namespace

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  PokeByte(BiosDataSeg, BdaCursorStart, start);
  PokeByte(BiosDataSeg, BdaCursorEnd, end);
}

void BiosSetCursorPos(uint8_t page, uint8_t row, uint8_t column) {
  PokeByte(BiosDataSeg, uint16_t(BdaCursorPos + (page & 7) * 2), column);
  PokeByte(BiosDataSeg, uint16_t(BdaCursorPos + (page & 7) * 2 + 1), row);
}

void BiosReadCursor(uint8_t page, uint8_t* start, uint8_t* end, uint8_t* row, uint8_t* column) {
  *start = PeekByte(BiosDataSeg, BdaCursorStart);
  *end = PeekByte(BiosDataSeg, BdaCursorEnd);
  *column = PeekByte(BiosDataSeg, uint16_t(BdaCursorPos + (page & 7) * 2));
  *row = PeekByte(BiosDataSeg, uint16_t(BdaCursorPos + (page & 7) * 2 + 1));
}

void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  ScrollWindow(1, lines, attr, top, left, bottom, right);
}

void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
  ScrollWindow(-1, lines, attr, top, left, bottom, right);
}

// From the page's cursor on, over row ends; the cursor does not move.
void BiosWriteCharRepeat(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
  uint8_t start, end, row, column;
  BiosReadCursor(page, &start, &end, &row, &column);
  uint32_t offset = PageStart(page) + (uint32_t(row) * Columns() + column) * 2;
  for (uint32_t i = 0; i < count; ++i) PutCell(offset + i * 2, ch, attr);
}

void BiosGetVideoMode(uint8_t* mode, uint8_t* columns, uint8_t* page) {
  *mode = PeekByte(BiosDataSeg, BdaVideoMode);
  *columns = uint8_t(Columns());
  *page = PeekByte(BiosDataSeg, BdaActivePage);
}

void BiosSetBlink(uint8_t mode) {
  uint8_t reg = PeekByte(BiosDataSeg, BdaModeRegister);
  PokeByte(BiosDataSeg, BdaModeRegister, mode ? (reg | BlinkBit) : (reg & ~BlinkBit));
}

// Answers as a VGA with 256 KiB: BL = 3 for the information request 0x10.
uint8_t BiosEgaInfo(uint8_t bl) { return bl == 0x10 ? 3 : bl; }

uint16_t BiosEquipment() { return PeekWord(BiosDataSeg, BdaEquipment); }

const uint8_t* PcActivePage() {
  uint32_t start = PageStart(PeekByte(BiosDataSeg, BdaActivePage));
  if (start + 80 * 25 * 2 > VideoWindow) start = 0;
  return FarPtr(VideoSegment(), uint16_t(start));
}

bool PcBlinkEnabled() { return PeekByte(BiosDataSeg, BdaModeRegister) & BlinkBit; }

void PcCursorInfo(int* column, int* row, int* start, int* end) {
  uint8_t s, e, r, c;
  BiosReadCursor(PeekByte(BiosDataSeg, BdaActivePage), &s, &e, &r, &c);
  *column = c;
  *row = r;
  *start = s;
  *end = e;
}

void PcSetFocus(uint8_t row, uint8_t column) {
  FocusColumn = column;
  FocusRow = row;
}

void PcFocusInfo(int* column, int* row) {
  *column = FocusColumn;
  *row = FocusRow;
}

void PcResetVideo() { FocusColumn = FocusRow = -1; }

bool PcScreenChanged() {
  ShownScreen now;
  std::memcpy(now.Cells, PcActivePage(), sizeof now.Cells);
  PcCursorInfo(&now.Cursor[0], &now.Cursor[1], &now.Cursor[2], &now.Cursor[3]);
  PcFocusInfo(&now.Focus[0], &now.Focus[1]);
  now.Blink = PcBlinkEnabled();
  now.Pointer = PcPointerShown(&now.PointerX, &now.PointerY);
  bool changed = !LastShownValid || !(now == LastShown);
  LastShown = now;
  LastShownValid = true;
  return changed;
}
