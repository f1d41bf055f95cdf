// Direct writes of characters and attributes into text video memory, frames,
// cleared boxes and shadows; whole-screen services through the video BIOS.
#pragma once
#include <cstdint>

uint8_t* VideoBase();       // cell (1,1) of the active page
int16_t RowBytes();         // bytes per screen row
// The video segment (0xB000 monochrome, 0xB800 colour) and the 16-bit offset
// in it of a cell of the active page; runs past the screen wrap in the segment.
uint16_t VideoSegment();
uint16_t CellOffset(int16_t column, int16_t row);
int16_t PutString(int16_t column, int16_t row, int16_t width, const char* text, int16_t attr);
int16_t PutField(int16_t column, int16_t row, int16_t width, const char* text, int16_t attr);
int16_t PutChars(int16_t column, int16_t row, int16_t count, const char* buffer, int16_t attr);
int16_t PutCell(int16_t column, int16_t row, int16_t ch, int16_t attr);
int16_t PutAttrs(int16_t column, int16_t row, int16_t count, int16_t attr);
int16_t PrintAt(int16_t column, int16_t row, int16_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style, int16_t attr);
void ClearBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr);
void DrawShadow(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr);
void ClearScreen(int16_t attr);
void ScreenSize(int16_t* columns, int16_t* rows);
void SetBlink(int16_t mode);
