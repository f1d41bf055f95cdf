// Saving and restoring screen rectangles, framed panels, window scrolling.
#pragma once
#include <cstdint>

void ReadRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void WriteRect(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer);
uint8_t* SaveRegion(int16_t left, int16_t top, int16_t right, int16_t bottom); // nullptr without heap
void RestoreRegion(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);

// A saved region held while a dialog or tool is up: Restore puts the cells
// back (RestoreRegion); one never put back is freed with its owner.
class SavedRegion {
 public:
  SavedRegion(int16_t left, int16_t top, int16_t right, int16_t bottom);
  ~SavedRegion();
  SavedRegion(const SavedRegion&) = delete;
  SavedRegion& operator=(const SavedRegion&) = delete;
  const uint8_t* Cells() const { return Buffer; }   // nullptr without heap, or once restored
  void Restore();

 private:
  int16_t Left, Top, Right, Bottom;
  uint8_t* Buffer;
};

void DrawPanel(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
               int16_t frameAttr, int16_t fillAttr, int16_t shadowAttr);
void ScrollUp(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines, int16_t attr);
void ScrollDown(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines, int16_t attr);
