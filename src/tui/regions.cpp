// Copies of screen rectangles to and from buffers, saved regions on the heap,
// framed panels, and BIOS window scrolling.
#include "tui/regions.h"
#include <cstdlib>
#include <cstring>
#include "platform/pc.h"
#include "tui/screen_output.h"

namespace {

// Calls copy(screen, buffer offset, row length) for each row of the rectangle.
// An empty rectangle (right < left or bottom < top) copies nothing.
template <typename Copy>
void EachRow(int16_t left, int16_t top, int16_t right, int16_t bottom, Copy copy) {
  if (right < left || bottom < top) return;
  uint16_t segment = VideoSegment();
  uint16_t at = CellOffset(left, top);
  uint16_t rowLength = static_cast<uint16_t>((right - left + 1) * 2);
  uint16_t rowBytes = static_cast<uint16_t>(RowBytes());
  uint32_t done = 0;
  for (int row = top; row <= bottom; ++row) {
    copy(FarPtr(segment, at), done, rowLength);
    done += rowLength;
    at = static_cast<uint16_t>(at + rowBytes);
  }
}

}  // namespace

void ReadRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer) {
  EachRow(left, top, right, bottom, [&](uint8_t* screen, uint32_t offset, uint16_t length) {
    memcpy(buffer + offset, screen, length);
  });
}

void WriteRect(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer) {
  EachRow(left, top, right, bottom, [&](uint8_t* screen, uint32_t offset, uint16_t length) {
    memcpy(screen, buffer + offset, length);
  });
}

// The size is a 16-bit quantity; a rectangle that is empty or needs more than
// 16 bits can hold gets no buffer, as if the heap had no room.
uint8_t* SaveRegion(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  int32_t size = (int32_t(right) - left + 1) * (int32_t(bottom) - top + 1) * 2;
  if (right < left || bottom < top || size > 0xFFFF) return nullptr;
  uint8_t* buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  if (buffer) ReadRect(left, top, right, bottom, buffer);
  return buffer;
}

void RestoreRegion(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer) {
  if (!buffer) return;
  WriteRect(left, top, right, bottom, buffer);
  free(buffer);
}

SavedRegion::SavedRegion(int16_t left, int16_t top, int16_t right, int16_t bottom)
    : Left(left), Top(top), Right(right), Bottom(bottom),
      Buffer(SaveRegion(left, top, right, bottom)) {}

SavedRegion::~SavedRegion() { free(Buffer); }

void SavedRegion::Restore() {
  RestoreRegion(Left, Top, Right, Bottom, Buffer);
  Buffer = nullptr;
}

void DrawPanel(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
               int16_t frameAttr, int16_t fillAttr, int16_t shadowAttr) {
  DrawBox(left, top, right, bottom, style, frameAttr);
  ClearBox(left, top, right, bottom, fillAttr);
  DrawShadow(left, top, right, bottom, shadowAttr);
}

void ScrollUp(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines,
              int16_t attr) {
  BiosScrollUp(static_cast<uint8_t>(lines), static_cast<uint8_t>(attr),
               static_cast<uint8_t>(top - 1), static_cast<uint8_t>(left - 1),
               static_cast<uint8_t>(bottom - 1), static_cast<uint8_t>(right - 1));
}

void ScrollDown(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines,
                int16_t attr) {
  BiosScrollDown(static_cast<uint8_t>(lines), static_cast<uint8_t>(attr),
                 static_cast<uint8_t>(top - 1), static_cast<uint8_t>(left - 1),
                 static_cast<uint8_t>(bottom - 1), static_cast<uint8_t>(right - 1));
}
