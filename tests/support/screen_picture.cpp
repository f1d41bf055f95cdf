// Test support: screen rectangles compared with pictures of text and
// attribute letters.
#include "support/screen_picture.h"
#include <algorithm>
#include <cstdio>

namespace {

uint8_t& CharAt(ScreenImage& image, int column, int row) { return image.Bytes[((row - 1) * 80 + column - 1) * 2]; }
uint8_t CharAt(const ScreenImage& image, int column, int row) { return image.Bytes[((row - 1) * 80 + column - 1) * 2]; }
uint8_t& AttrAt(ScreenImage& image, int column, int row) { return image.Bytes[((row - 1) * 80 + column - 1) * 2 + 1]; }
uint8_t AttrAt(const ScreenImage& image, int column, int row) { return image.Bytes[((row - 1) * 80 + column - 1) * 2 + 1]; }

uint8_t CharOf(const ScreenPicture& picture, char sign) {
  auto it = picture.Signs.find(sign);
  return it != picture.Signs.end() ? it->second : static_cast<uint8_t>(sign);
}

// A shown character as the picture would write it: its sign, itself when
// printable, else '#' and its code.
std::string SignOf(const ScreenPicture& picture, uint8_t ch) {
  for (const auto& [sign, code] : picture.Signs)
    if (code == ch) return std::string(1, sign);
  if (ch >= 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
  char hex[8];
  snprintf(hex, sizeof hex, "#%02X", ch);
  return hex;
}

std::string LetterOf(const ScreenPicture& picture, uint8_t attr) {
  for (const auto& [letter, code] : picture.Colours)
    if (code == attr) return std::string(1, letter);
  char hex[8];
  snprintf(hex, sizeof hex, "#%02X", attr);
  return hex;
}

bool InScreen(int column, int row) { return column >= 1 && column <= 80 && row >= 1 && row <= 25; }

}  // namespace

std::map<char, uint8_t> FrameSigns(int style) {
  if (style == 2)
    return {{'[', 0xC9}, {']', 0xBB}, {'{', 0xC8}, {'}', 0xBC}, {'|', 0xBA}, {'-', 0xCD},
            {'<', 0xCC}, {'>', 0xB9}, {'v', 0xCB}, {'^', 0xCA}};
  return {{'[', 0xDA}, {']', 0xBF}, {'{', 0xC0}, {'}', 0xD9}, {'|', 0xB3}, {'-', 0xC4},
          {'<', 0xC3}, {'>', 0xB4}, {'v', 0xC2}, {'^', 0xC1}};
}

ScreenPicture ShadowedPanel(const std::vector<std::string>& inside, uint8_t panel, uint8_t shadow) {
  size_t width = 0;
  for (const std::string& row : inside) width = std::max(width, row.size());
  ScreenPicture picture{{"[" + std::string(width, '-') + "]"}, {std::string(width + 2, 'P')}, FrameSigns(),
                        {{'P', panel}, {'S', shadow}}};
  for (const std::string& row : inside) {
    picture.Text.push_back("|" + row + std::string(width - row.size(), ' ') + "|??");
    picture.Attrs.push_back(std::string(width + 2, 'P') + "SS");
  }
  picture.Text.push_back("{" + std::string(width, '-') + "}??");
  picture.Attrs.push_back(std::string(width + 2, 'P') + "SS");
  picture.Text.push_back(std::string(width + 4, '?'));
  picture.Attrs.push_back("  " + std::string(width + 2, 'S'));
  return picture;
}

::testing::AssertionResult ImageShows(const ScreenImage& image, int column, int row, const ScreenPicture& picture) {
  std::string faults;
  size_t rows = std::max(picture.Text.size(), picture.Attrs.size());
  for (size_t r = 0; r < rows; ++r) {
    const std::string text = r < picture.Text.size() ? picture.Text[r] : "";
    const std::string attrs = r < picture.Attrs.size() ? picture.Attrs[r] : "";
    int y = row + static_cast<int>(r);
    std::string shownText, shownAttrs;
    bool differs = false;
    for (size_t c = 0; c < std::max(text.size(), attrs.size()); ++c) {
      int x = column + static_cast<int>(c);
      if (!InScreen(x, y)) return ::testing::AssertionFailure() << "the picture runs off the screen at " << x << "," << y;
      uint8_t ch = CharAt(image, x, y), attr = AttrAt(image, x, y);
      shownText += SignOf(picture, ch);
      shownAttrs += LetterOf(picture, attr);
      if (c < text.size() && text[c] != '?' && CharOf(picture, text[c]) != ch) differs = true;
      if (c < attrs.size() && attrs[c] != ' ' && picture.Colours.at(attrs[c]) != attr) differs = true;
    }
    if (differs)
      faults += "row " + std::to_string(y) + " from column " + std::to_string(column) + "\n  want \"" + text +
                "\"\n   got \"" + shownText + "\"\n  want \"" + attrs + "\"\n   got \"" + shownAttrs + "\"\n";
  }
  if (faults.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from the picture:\n" << faults;
}

::testing::AssertionResult ScreenShowsPicture(int column, int row, const ScreenPicture& picture) {
  return ImageShows(CaptureScreen(), column, row, picture);
}

void PaintPicture(ScreenImage& image, int column, int row, const ScreenPicture& picture) {
  for (size_t r = 0; r < picture.Text.size() || r < picture.Attrs.size(); ++r) {
    int y = row + static_cast<int>(r);
    if (r < picture.Text.size())
      for (size_t c = 0; c < picture.Text[r].size(); ++c)
        if (picture.Text[r][c] != '?' && InScreen(column + int(c), y))
          CharAt(image, column + int(c), y) = CharOf(picture, picture.Text[r][c]);
    if (r < picture.Attrs.size())
      for (size_t c = 0; c < picture.Attrs[r].size(); ++c)
        if (picture.Attrs[r][c] != ' ' && InScreen(column + int(c), y))
          AttrAt(image, column + int(c), y) = picture.Colours.at(picture.Attrs[r][c]);
  }
}
