// The menu file picker: the "*.MNU" files of the program's folder in a pick
// list, Space for the new-name prompt, and the load request for the choice.
// A typed name must be a plain 8.3 file name, so every menu file stays in
// the program's folder and the list shows it again.
#include "editor/menu_file_picker.h"
#include <cstdio>
#include <cstring>
#include "menu/dos_names.h"
#include "navigator/status_line.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "platform/ascii.h"
#include "tui/keyboard.h"
#include "tui/line_input.h"
#include "tui/pick_list.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

constexpr int16_t NewMenuHotKey = 9999;
constexpr int16_t ListWidth = 13;

// The typed name as a menu file name: ".MNU" added to a short name without
// an extension, then a-z made upper case.
void MenuNameOf(const char* typed, char* name) {
  size_t length = strlen(typed);
  snprintf(name, 13, "%s", typed);
  if (!strchr(typed, '.') && length <= 8) strcat(name, ".MNU");
  for (char* p = name; *p; ++p) *p = UpperAscii(*p);
}

// Why the menu file name is refused, for the message line; empty when it
// is taken. Every name taken is one the listing shows again.
void RefusalOf(const char* name, char* why, size_t size) {
  const char* dot = strchr(name, '.');
  switch (PlainNameFault(name)) {
    case NameInFolder:
      snprintf(why, size, "Type a file name only: menu files stay in the program folder");
      return;
    case NameBadChar:
      for (const char* p = name; *p; ++p)
        if (!DosNameChar(static_cast<unsigned char>(*p))) {
          snprintf(why, size, "A DOS file name cannot hold the character %c", *p);
          return;
        }
      return;
    case NameExtraStop:
      snprintf(why, size, "A DOS file name holds one full stop at most");
      return;
    case NameEmpty:
      snprintf(why, size, "The name is empty: type a name of up to 8 characters");
      return;
    case NameDevice:
      snprintf(why, size, "%s is the name of a DOS device, not of a file", name);
      return;
    case NameFits: break;
  }
  if (!ShortFileName(name))
    snprintf(why, size, dot && !dot[1] ? "Type an extension after the full stop, or leave it out"
                                       : "Too long for DOS: up to 8 characters, a full stop, 3 more");
  else if (DosFileAttributes(name) == DosAttrDirectory)
    snprintf(why, size, "%s is a folder, not a menu file", name);
  else
    why[0] = 0;
}

// The new-name prompt: true with MenuFileName set when a name was accepted.
// A name that is refused beeps, says why on the message line and stays in
// the field.
bool AskNewName() {
  const int16_t attr = DisplaySettings.DesktopInput;
  SavedRegion saved(1, 11, 80, 14);
  DrawPanel(15, 11, 65, 13, 1, attr, attr, 8);
  PutString(17, 12, 0, "New Menu = ", attr);
  ShowStatus("Input a name for the new menu file, press ESCAPE to cancel");
  char typed[13] = {0}, name[13] = {0}, why[81];
  snprintf(typed, sizeof typed, "%s", MenuFileName);
  int16_t result;
  for (;;) {
    result = EditField(28, 12, 12, typed, attr, 12);
    if (result < 0) break;
    MenuNameOf(typed, name);
    RefusalOf(name, why, sizeof why);
    if (!why[0]) break;
    RejectKey();
    ShowStatus(why);
  }
  saved.Restore();
  if (result < 0) return false;
  memcpy(MenuFileName, name, sizeof name);
  return true;
}

// The list's start: the loaded file's name in any case, else the first.
int16_t StartIndex(PickList* list, int16_t count) {
  char text[ListWidth + 1];
  for (int16_t i = 0; i < count; ++i) {
    list->GetText(i, text);
    if (SameIgnoringCase(text, MenuFileName)) return i;
  }
  return 0;
}

}  // namespace

void MenuFilePicker() {
  PickList list(32, 5, ListWidth, 16);
  int16_t count = 0;
  DosFindData found;
  for (int r = DosFindFirst("*.MNU", &found); r == 0; r = DosFindNext(&found))
    if (list.Add(-1, found.Name) >= 0) ++count;
  if (count == 0) return;
  ShowStatus("Highlight the menu to load, ENTER to accept, SPACE for new, ESC to cancel");
  list.AddHotKey(KeySpace, NewMenuHotKey);
  list.Sort(0);
  const int16_t attr = DisplaySettings.DesktopInput;
  int16_t result = list.Run(StartIndex(&list, count), attr, attr, (~attr) & 0x7F, 8);
  char chosen[ListWidth + 1] = {0};
  if (result >= 0 && result != NewMenuHotKey) list.GetText(result, chosen);
  if (result == NewMenuHotKey) {
    if (AskNewName()) RequestMenuLoad();
  } else if (result >= 0) {
    snprintf(MenuFileName, sizeof MenuFileName, "%s", chosen);
    RequestMenuLoad();
  }
}
