// Direct writes into text video memory: strings, fields, cells, attributes,
// frames, cleared boxes and shadows; whole-screen services via the video BIOS.
#include "tui/screen_output.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "platform/pc.h"

namespace {

// Where the active page starts. Cell offsets are 16-bit within the video
// segment, so a run past the last cell wraps inside the segment and never
// leaves video memory.
struct VideoPage {
  uint8_t* Segment;   // byte 0 of the video segment
  uint16_t Offset;    // offset of cell (1,1)
  uint16_t Row;       // bytes per screen row
};

VideoPage ActivePage() {
  return {FarPtr(VideoSegment(), 0), PeekWord(BiosDataSeg, BdaPageOffset),
          static_cast<uint16_t>(RowBytes())};
}

uint16_t CellOffset(const VideoPage& page, int16_t column, int16_t row) {
  return static_cast<uint16_t>(page.Offset + (row - 1) * page.Row + (column - 1) * 2);
}

// Writes count cells of one character (or of the bytes of text) from cell at.
void WriteRun(const VideoPage& page, uint16_t at, const char* text, int count, uint8_t ch,
              uint8_t attr) {
  for (int i = 0; i < count; ++i) {
    page.Segment[at] = text ? static_cast<uint8_t>(text[i]) : ch;
    page.Segment[static_cast<uint16_t>(at + 1)] = attr;
    at = static_cast<uint16_t>(at + 2);
  }
}

}  // namespace

uint16_t VideoSegment() {
  return (BiosEquipment() & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

uint16_t CellOffset(int16_t column, int16_t row) {
  return CellOffset(ActivePage(), column, row);
}

uint8_t* VideoBase() {
  return FarPtr(VideoSegment(), PeekWord(BiosDataSeg, BdaPageOffset));
}

int16_t RowBytes() {
  return static_cast<int16_t>(PeekWord(BiosDataSeg, BdaScreenCols) * 2);
}

int16_t PutString(int16_t column, int16_t row, int16_t width, const char* text, int16_t attr) {
  VideoPage page = ActivePage();
  uint16_t at = CellOffset(page, column, row);
  int16_t length = static_cast<int16_t>(strlen(text));
  WriteRun(page, at, text, length, 0, static_cast<uint8_t>(attr));
  if (width != 0 && width > length)
    WriteRun(page, static_cast<uint16_t>(at + length * 2), nullptr, width - length, ' ',
             static_cast<uint8_t>(attr));
  return length;
}

int16_t PutField(int16_t column, int16_t row, int16_t width, const char* text, int16_t attr) {
  if (width <= 0) return 0;
  VideoPage page = ActivePage();
  uint16_t at = CellOffset(page, column, row);
  int16_t shown = static_cast<int16_t>(strnlen(text, width));
  WriteRun(page, at, text, shown, 0, static_cast<uint8_t>(attr));
  WriteRun(page, static_cast<uint16_t>(at + shown * 2), nullptr, width - shown, ' ',
           static_cast<uint8_t>(attr));
  return shown;
}

int16_t PutChars(int16_t column, int16_t row, int16_t count, const char* buffer, int16_t attr) {
  if (count <= 0) return count;
  VideoPage page = ActivePage();
  WriteRun(page, CellOffset(page, column, row), buffer, count, 0, static_cast<uint8_t>(attr));
  return count;
}

int16_t PutCell(int16_t column, int16_t row, int16_t ch, int16_t attr) {
  VideoPage page = ActivePage();
  WriteRun(page, CellOffset(page, column, row), nullptr, 1, static_cast<uint8_t>(ch),
           static_cast<uint8_t>(attr));
  return ch;
}

int16_t PutAttrs(int16_t column, int16_t row, int16_t count, int16_t attr) {
  VideoPage page = ActivePage();
  uint16_t at = CellOffset(page, column, row);
  for (int i = 0; i < count; ++i, at = static_cast<uint16_t>(at + 2))
    page.Segment[static_cast<uint16_t>(at + 1)] = static_cast<uint8_t>(attr);
  return count;
}

// The text is formatted in full first; a result too long for the 256-byte
// work buffer is cut to its first 255 characters.
int16_t PrintAt(int16_t column, int16_t row, int16_t attr, const char* format, ...) {
  char work[256];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(work, sizeof work, format, args);
  va_end(args);
  if (length <= 0) return 0;
  if (length > static_cast<int>(sizeof work) - 1) length = sizeof work - 1;
  return PutChars(column, row, static_cast<int16_t>(length), work, attr);
}

void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
             int16_t attr) {
  static const uint8_t kPieces[3][6] = {
      // top-left, top-right, bottom-left, bottom-right, vertical, horizontal
      {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
      {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
  };
  const uint8_t* p = kPieces[style == 1 || style == 2 ? style : 0];
  VideoPage page = ActivePage();
  uint8_t a = static_cast<uint8_t>(attr);
  auto put = [&](int16_t c, int16_t r, uint8_t ch) {
    WriteRun(page, CellOffset(page, c, r), nullptr, 1, ch, a);
  };
  put(left, top, p[0]);
  put(left, bottom, p[2]);
  put(right, top, p[1]);
  put(right, bottom, p[3]);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    put(left, r, p[4]);
    put(right, r, p[4]);
  }
  for (int c = left + 1; c <= right - 1; ++c) {
    put(c, top, p[5]);
    put(c, bottom, p[5]);
  }
}

// A box without interior columns is left alone (a width of 0 would make
// PutString write its blank over the frame).
void ClearBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr) {
  int16_t width = right - left - 1;
  if (width < 1) return;
  for (int r = top + 1; r <= bottom - 1; ++r) PutString(left + 1, r, width, " ", attr);
}

void DrawShadow(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr) {
  PutAttrs(left + 2, bottom + 1, right - left + 1, attr);
  for (int r = top + 1; r <= bottom + 1; ++r) PutAttrs(right + 1, r, 2, attr);
}

void ClearScreen(int16_t attr) {
  int16_t columns, rows;
  ScreenSize(&columns, &rows);
  uint8_t mode, biosColumns, page;
  BiosGetVideoMode(&mode, &biosColumns, &page);
  BiosSetCursorPos(page, 0, 0);
  BiosWriteCharRepeat(page, ' ', static_cast<uint8_t>(attr),
                      static_cast<uint16_t>(columns * rows));
}

void ScreenSize(int16_t* columns, int16_t* rows) {
  *columns = static_cast<int16_t>(PeekWord(BiosDataSeg, BdaScreenCols));
  if (BiosEgaInfo(0x10) == 0x10)
    *rows = 25;   // no EGA or better
  else
    *rows = static_cast<int16_t>(PeekByte(BiosDataSeg, BdaScreenRows) + 1);
}

void SetBlink(int16_t mode) {
  BiosSetBlink(static_cast<uint8_t>(mode));
}
