// Test support: a rectangle of the screen as a picture, rows of characters
// and rows of attribute letters, compared with what the screen shows (the
// failure names each row that differs, as picture rows) or painted into an
// expected screen image.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "support/desktop_support.h"

struct ScreenPicture {
  // A string a row. A character stands for itself unless Signs names it;
  // '?' is any character (painting keeps the one there).
  std::vector<std::string> Text;
  // A letter a cell, its attribute in Colours; ' ' is any attribute.
  std::vector<std::string> Attrs;
  std::map<char, uint8_t> Signs;     // the code page 437 character of a sign
  std::map<char, uint8_t> Colours;   // the attribute of a letter
};

// Frame pieces by sign, of the single-line frame (style 1) or the double one
// (2): corners [ ] { }, edges | -, junctions on the sides < >, on the top
// edge v and on the bottom edge ^.
std::map<char, uint8_t> FrameSigns(int style = 1);

// A single-line frame around the inside rows (padded with blanks to the
// widest) in attribute letter P, with its shadow (letter S) over what is there.
ScreenPicture ShadowedPanel(const std::vector<std::string>& inside, uint8_t panel, uint8_t shadow);

// Whether the image (or the screen now) shows the picture with its top left
// cell at column, row (1-based).
::testing::AssertionResult ImageShows(const ScreenImage& image, int column, int row, const ScreenPicture& picture);
::testing::AssertionResult ScreenShowsPicture(int column, int row, const ScreenPicture& picture);

// The picture drawn into an image at column, row.
void PaintPicture(ScreenImage& image, int column, int row, const ScreenPicture& picture);
