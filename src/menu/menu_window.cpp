// Drawing one menu window: sizing, keeping it on the desktop, saving what it
// covers, frame, title, entries and divider lines.
#include "menu/menu_window.h"
#include <cstring>
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

constexpr int SeparatorSize = 50;
constexpr int16_t ShadowAttr = 8;

int16_t TextLength(const char* text) {
  return text ? static_cast<int16_t>(strlen(text)) : 0;
}

// Moves the window left and up so the shadow ends by column 80 and row 24,
// then right and down so it starts on the desktop (column 1, row 4).
void KeepOnDesktop(Menu* menu) {
  if (menu->Column > 77 - menu->Width) menu->Column = static_cast<int16_t>(77 - menu->Width);
  if (menu->Row > 20 - menu->Height) menu->Row = static_cast<int16_t>(20 - menu->Height);
  if (menu->Column < 1) menu->Column = 1;
  if (menu->Row < 4) menu->Row = 4;
}

// The title separator of the style, W+2 characters; empty for other styles.
// A width beyond the buffer is cut short rather than overrun.
void BuildSeparator(char* line, int16_t width, int16_t style) {
  line[0] = 0;
  if (style != 1 && style != 2) return;
  int16_t inner = width < SeparatorSize - 3 ? width : static_cast<int16_t>(SeparatorSize - 3);
  line[0] = static_cast<char>(style == 1 ? 0xC3 : 0xCC);
  memset(line + 1, style == 1 ? 0xC4 : 0xCD, inner);
  line[inner + 1] = static_cast<char>(style == 1 ? 0xB4 : 0xB9);
  line[inner + 2] = 0;
}

void GiveBackPrevious(Menu* menu) {
  if (!menu->SavedBackground) return;
  RestoreRegion(menu->Column, menu->Row, menu->Column + menu->Width + 3,
                menu->Row + menu->Height + 4, menu->SavedBackground);
  menu->SavedBackground = nullptr;
}

void DrawTitle(const Menu* menu) {
  int16_t left = static_cast<int16_t>(menu->Column + 1);
  int16_t row = static_cast<int16_t>(menu->Row + 1);
  PutString(left, row, menu->Width, "", menu->TitleColour);
  if (!menu->Title) return;
  int16_t start = static_cast<int16_t>(left + (menu->Width - TextLength(menu->Title)) / 2);
  PutString(start, row, 0, menu->Title, menu->TitleColour);
}

void DrawEntries(const Menu* menu, const char* separator) {
  for (int16_t i = 0; i < menu->Count; i++) {
    int16_t row = static_cast<int16_t>(menu->Row + 3 + i);
    const char* name = menu->Entries[i]->Name;
    if (name && name[0])
      PutString(menu->Column + 2, row, menu->Width - 2, name, menu->TextColour);
    else
      PutString(menu->Column, row, menu->Width, separator, menu->LinesColour);
  }
}

}  // namespace

int16_t WindowWidth(const Menu* menu) {
  int16_t width = TextLength(menu->Title);
  for (int16_t i = 0; i < menu->Count; i++) {
    int16_t length = TextLength(menu->Entries[i]->Name);
    if (length > width) width = length;
  }
  return static_cast<int16_t>(width + 2);
}

void DrawMenu(Menu* menu, MenuStyle style) {
  GiveBackPrevious(menu);
  menu->Height = menu->Count;
  menu->Width = WindowWidth(menu);
  KeepOnDesktop(menu);
  char separator[SeparatorSize];
  BuildSeparator(separator, menu->Width, style);
  int16_t left = menu->Column, top = menu->Row;
  int16_t right = static_cast<int16_t>(left + menu->Width + 1);
  int16_t bottom = static_cast<int16_t>(top + menu->Height + 3);
  menu->SavedBackground = SaveRegion(left, top, right + 2, bottom + 1);
  DrawPanel(left, top, right, bottom, style, menu->LinesColour, menu->TextColour, ShadowAttr);
  PutString(left, top + 2, 0, separator, menu->LinesColour);
  DrawTitle(menu);
  DrawEntries(menu, separator);
}
