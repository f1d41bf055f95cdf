// Thin layer over the mouse driver: reset, pointer, position, event handler.
// Positions are driver units, 8 per character cell.
#pragma once
#include <cstdint>
#include "platform/pc.h"
#include "tui/cursor.h"

int16_t MouseReset();                     // -1 if a driver answered, 0 if not
void MouseShow();
void MouseHide();
int16_t MouseColumn();                    // x
int16_t MouseRow();                       // y
void MouseSetPosition(int16_t x, int16_t y);
void MouseSetHandler(MouseHandler handler, uint16_t mask);
int16_t MousePresent();
int16_t MouseButtonCount();
int16_t MouseButtons();
void MouseSetRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void MouseSavePos(CursorState* state);
int16_t MouseRestorePos(const CursorState* state);   // -1 unless a mouse record
// Pointer shapes: block = 16 words screen mask, 16 words cursor mask, hot spot
// x and y; type 0 software, 1 hardware text cursor.
void MouseSetGraphicsCursor(const uint16_t* block);
void MouseSetTextCursor(int16_t type, int16_t a, int16_t b);
void* GetIntVector(int16_t n);            // far address of interrupt n's handler
