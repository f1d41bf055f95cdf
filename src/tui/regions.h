// Saving and restoring screen rectangles, framed panels, window scrolling.
#pragma once
#include <cstdint>

void ReadRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void WriteRect(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer);
uint8_t* SaveRegion(int16_t left, int16_t top, int16_t right, int16_t bottom); // nullptr without heap
void RestoreRegion(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void DrawPanel(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
               int16_t frameAttr, int16_t fillAttr, int16_t shadowAttr);
void ScrollUp(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines, int16_t attr);
void ScrollDown(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t lines, int16_t attr);
