// Colour settings through the colour picker and the fill character through a
// pick list, each followed by the redraw its value needs.
#include "navigator/colour_scheme.h"
#include <cstdio>
#include "menu/menu_window.h"
#include "navigator/desktop.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "tui/colour_picker.h"
#include "tui/keyboard.h"
#include "tui/pick_list.h"

namespace {

// The value a colour key changes; nullptr for the keys that are not one.
int16_t* ColourOf(Menu* menu, int16_t key) {
  DisplaySettingsRecord& s = DisplaySettings;
  switch (key) {
    case KeyF3: return &s.HelpColour;
    case KeyF5: return &menu->LinesColour;
    case KeyF6: return &menu->TitleColour;
    case KeyF7: return &menu->TextColour;
    case KeyF8: return &menu->BarColour;
    case KeyShiftF5: return &s.DefaultMenuLines;
    case KeyShiftF6: return &s.DefaultMenuTitle;
    case KeyShiftF7: return &s.DefaultMenuText;
    case KeyShiftF8: return &s.DefaultMenuBar;
    case KeyAltF5: return &s.DesktopLines;
    case KeyAltF6: return &s.DesktopFill;
    case KeyAltF7: return &s.DesktopText;
    case KeyAltF8: return &s.DesktopInput;
    default: return nullptr;
  }
}

}  // namespace

int16_t ChooseFillChar(int16_t current) {
  ShowStatus("Select a new background pattern, ENTER to accept, ESC to cancel");
  PickList* list = new PickList(32, 5, 14, 16);
  char text[16];
  for (int c = 0; c < 256; ++c) {
    snprintf(text, sizeof text, "  %3d  %02x  %c  ", c, c, c);
    list->Add(-1, text);
  }
  const int16_t attr = DisplaySettings.DesktopInput;
  int16_t result = list->Run(current, attr, attr, (~attr) & 0x7F, 8);
  delete list;
  return result < 0 ? current : result;
}

void ChangeColourSetting(Menu* menu, int16_t key) {
  if (key == KeyF2) {
    DisplaySettings.FillChar = ChooseFillChar(DisplaySettings.FillChar);
    RequestRebuild();
    return;
  }
  int16_t* value = ColourOf(menu, key);
  if (!value) return;
  int16_t chosen = ColourPicker(15, 4, *value);
  if (chosen >= 0) *value = chosen;
  if (key >= KeyF5 && key <= KeyF8)
    DrawMenu(menu, MenuActive);
  else if (key != KeyF3)
    RequestRebuild();
}
