// Test support: expected screens built cell by cell.
#include "screen_expect.h"
#include "support/scripted.h"

// Edits a captured screen image into the one a test expects, and fetches rows for comparison. The
// text, box, shadow and status painters all end in SetCell, which takes 1-based places and does no
// bounds check, so callers must stay within 80 columns and 25 rows. Later calls overwrite earlier
// ones, so paint from back to front.
void SetCell(ScreenImage& image, int column, int row, int ch, int attr) {
  // Two bytes a cell, character then attribute: column 3, row 2 gives (80 + 2) * 2 = 164.
  int i = ((row - 1) * 80 + column - 1) * 2;
  if (ch >= 0) image.Bytes[i] = static_cast<uint8_t>(ch);
  image.Bytes[i + 1] = static_cast<uint8_t>(attr);
}

void SetText(ScreenImage& image, int column, int row, const std::string& text, int attr) {
  for (size_t k = 0; k < text.size(); ++k)
    SetCell(image, column + static_cast<int>(k), row, static_cast<uint8_t>(text[k]), attr);
}

void SetFramedBox(ScreenImage& image, int left, int top, int right, int bottom, int attr) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      bool side = c == left || c == right, edge = r == top || r == bottom;
      int ch = side && edge ? 0 : side ? 0xB3 : edge ? 0xC4 : ' ';
      if (side && edge) ch = r == top ? (c == left ? 0xDA : 0xBF) : (c == left ? 0xC0 : 0xD9);
      SetCell(image, c, r, ch, attr);
    }
  }
}

void SetStatus(ScreenImage& image, const std::string& text, int attr) {
  std::string line(80, ' ');
  // The text may have at most 80 characters. An odd remainder goes to the right: 11 characters
  // leave 69 blanks, 34 before and 35 after.
  line.replace((80 - text.size()) / 2, text.size(), text);
  SetText(image, 1, 25, line, attr);
}

std::string HelpDivider() { return "\xC3" + std::string(78, '\xC4') + "\xB4"; }

std::string ScreenImageRow(const ScreenImage& image, int row) {
  return std::string(reinterpret_cast<const char*>(image.Bytes) + (row - 1) * 160, 160);
}

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (ScreenRow(row).find(text) != std::string::npos) return true;
  return false;
}
