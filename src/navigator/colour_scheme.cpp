// Colour settings through the colour picker and the fill character through a
// pick list, each followed by the redraw its value needs.
#include "navigator/colour_scheme.h"
#include <cstdio>
#include "menu/menu_window.h"
#include "navigator/desktop.h"
#include "navigator/navigator_parts.h"
#include "shell/globals.h"
#include "tui/colour_picker.h"
#include "tui/keyboard.h"
#include "tui/pick_list.h"

namespace {

// A colour key: what it colours, as the message line names it, and where its
// value lives: a field of the display settings or of the current menu.
struct ColourKey {
  int16_t Key;
  const char* What;
  int16_t DisplaySettingsRecord::*Setting;
  int16_t Menu::*MenuColour;
};

const ColourKey ColourKeys[] = {
    {KeyF3, "Colour of the help screens", &DisplaySettingsRecord::HelpColour, nullptr},
    {KeyF5, "Frame colour of this menu", nullptr, &Menu::LinesColour},
    {KeyF6, "Title colour of this menu", nullptr, &Menu::TitleColour},
    {KeyF7, "Text colour of this menu", nullptr, &Menu::TextColour},
    {KeyF8, "Bar colour of this menu", nullptr, &Menu::BarColour},
    {KeyShiftF5, "Frame colour of new menus", &DisplaySettingsRecord::DefaultMenuLines, nullptr},
    {KeyShiftF6, "Title colour of new menus", &DisplaySettingsRecord::DefaultMenuTitle, nullptr},
    {KeyShiftF7, "Text colour of new menus", &DisplaySettingsRecord::DefaultMenuText, nullptr},
    {KeyShiftF8, "Bar colour of new menus", &DisplaySettingsRecord::DefaultMenuBar, nullptr},
    {KeyAltF5, "Frame colour of the desktop", &DisplaySettingsRecord::DesktopLines, nullptr},
    {KeyAltF6, "Colour of the desktop pattern", &DisplaySettingsRecord::DesktopFill, nullptr},
    {KeyAltF7, "Colour of the title bar and messages", &DisplaySettingsRecord::DesktopText,
     nullptr},
    {KeyAltF8, "Colour of dialogs and lists", &DisplaySettingsRecord::DesktopInput, nullptr},
};

const ColourKey* FindColourKey(int16_t key) {
  for (const ColourKey& k : ColourKeys)
    if (k.Key == key) return &k;
  return nullptr;
}

// The colour picker for one key, its hint on the message line meanwhile.
void PickColour(Menu* menu, const ColourKey& k) {
  int16_t* value = k.Setting ? &(DisplaySettings.*k.Setting) : &(menu->*k.MenuColour);
  char hint[81];
  snprintf(hint, sizeof hint, "%s: arrows choose, ENTER accepts, ESC cancels", k.What);
  ShowStatus(hint);
  int16_t chosen = ColourPicker(15, 4, *value);
  if (chosen >= 0) *value = chosen;
}

}  // namespace

int16_t ChooseFillChar(int16_t current) {
  ShowStatus("Select a new background pattern, ENTER to accept, ESC to cancel");
  PickList list(32, 5, 14, 16);
  char text[16];
  for (int c = 0; c < 256; ++c) {
    snprintf(text, sizeof text, "  %3d  %02x  %c  ", c, c, c);
    list.Add(-1, text);
  }
  const int16_t attr = DisplaySettings.DesktopInput;
  int16_t result = list.Run(current, attr, attr, (~attr) & 0x7F, 8);
  return result < 0 ? current : result;
}

// The message line shows the entry's description again at the navigator's
// next pass.
void ChangeColourSetting(Menu* menu, int16_t key) {
  if (key == KeyF2) {
    DisplaySettings.FillChar = ChooseFillChar(DisplaySettings.FillChar);
    RebuildKeepingHighlight(menu);
    return;
  }
  const ColourKey* k = FindColourKey(key);
  if (!k) return;
  PickColour(menu, *k);
  if (key >= KeyF5 && key <= KeyF8)
    DrawMenu(menu, MenuActive);
  else if (key != KeyF3)
    RebuildKeepingHighlight(menu);
}
