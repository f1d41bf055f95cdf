// Test support: building the screen a test expects, cell by cell, on top of
// a captured image (frames, cleared boxes, shadows, texts, the message line).
#pragma once
#include <cstdint>
#include <string>
#include "support/desktop_support.h"

// ch < 0 keeps the character and sets only the attribute.
void SetCell(ScreenImage& image, int column, int row, int ch, int attr);
void SetText(ScreenImage& image, int column, int row, const std::string& text, int attr);
// A single-line frame with its inside cleared, as DrawBox and ClearBox draw it.
void SetFramedBox(ScreenImage& image, int left, int top, int right, int bottom, int attr);
// Row 25 holding text centred in attr.
void SetStatus(ScreenImage& image, const std::string& text, int attr);
// The 80-character divider of the help screens.
std::string HelpDivider();
// The 160 bytes (character, attribute) of one row of an image.
std::string ScreenImageRow(const ScreenImage& image, int row);
// Whether any row of the screen holds text.
bool ScreenShows(const std::string& text);
