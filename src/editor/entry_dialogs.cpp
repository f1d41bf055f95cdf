// The entry dialogs: a framed panel over the desktop, one to three fields
// edited top to bottom, and the result applied only when every field ended
// with Enter. Any other way out of a field cancels the whole dialog.
#include "editor/entry_dialogs.h"
#include <cstdio>
#include <cstring>
#include "menu/menu_window.h"
#include "navigator/status_line.h"
#include "shell/globals.h"
#include "tui/line_input.h"
#include "tui/regions.h"
#include "tui/screen_output.h"
#include "tui/sounds.h"

namespace {

constexpr int16_t ShadowAttr = 8;

// Edit buffers, zero-filled before each dialog and after it, so nothing (a
// password least of all) stays in them from one dialog to the next. A text
// longer than its field (from a file written by other means) is cut here;
// the tree keeps it whole unless the user changes the field.
char NameText[32];
char InfoText[82];
char PassText[32];
char TitleText[32];
char DelayText[200];

struct FormField {
  int16_t Column, Row, MaxLen, Width, Masked;
  char* Buffer;
};

const FormField EntryFields[] = {
    {12, 11, 30, 30, 0, NameText},
    {12, 12, 80, 63, 0, InfoText},
    {12, 13, 30, 30, 1, PassText},
};
const FormField TitleField = {25, 12, 30, 30, 0, TitleText};
const FormField DelayField = {36, 12, 10, 10, 0, DelayText};

int16_t InputAttr() { return DisplaySettings.DesktopInput; }

// A zero-filled buffer holding as much of text as it has room for.
template <size_t N>
void Load(char (&buffer)[N], const char* text) {
  memset(buffer, 0, N);
  if (text) strncpy(buffer, text, N - 1);
}

void ClearEntryBuffers() {
  memset(NameText, 0, sizeof NameText);
  memset(InfoText, 0, sizeof InfoText);
  memset(PassText, 0, sizeof PassText);
}

// A field's text as the field shows it before editing: a password as one "*"
// for each character.
void ShowField(const FormField& f) {
  if (!f.Masked) {
    PutField(f.Column, f.Row, f.Width, f.Buffer, InputAttr());
    return;
  }
  char stars[81] = {};
  memset(stars, '*', strnlen(f.Buffer, f.Width));
  PutField(f.Column, f.Row, f.Width, stars, InputAttr());
}

// What an accepted field gives the tree: its text, or the original when that
// is longer than the field and the user left what the field showed of it.
const char* Accepted(const FormField& f, const char* original) {
  return KeepsLongText(original, f.MaxLen, f.Buffer) ? original : f.Buffer;
}

int16_t Edit(const FormField& f) {
  return EditField(f.Column, f.Row, f.MaxLen, f.Buffer, InputAttr(), f.Width, f.Masked);
}

// Name, Info and Pass in turn, stopping at the first that is not accepted.
bool EditEntryFields(bool nameNeeded) {
  int16_t name = Edit(EntryFields[0]);
  if (name < 0 || (nameNeeded && name == 0)) return false;
  return Edit(EntryFields[1]) >= 0 && Edit(EntryFields[2]) >= 0;
}

// The three-line form of name, description and password. True when all
// three fields ended with Enter (and, if a name is needed, it is not empty).
bool RunEntryForm(const char* status, bool showCurrent, bool nameNeeded) {
  const int16_t attr = InputAttr();
  SavedRegion saved(1, 10, 80, 15);
  DrawPanel(3, 10, 76, 14, 1, attr, attr, ShadowAttr);
  PutString(5, 11, 0, "Name = ", attr);
  PutString(5, 12, 0, "Info = ", attr);
  PutString(5, 13, 0, "Pass = ", attr);
  if (showCurrent)
    for (const FormField& f : EntryFields) ShowField(f);
  ShowStatus(status);
  bool accepted = EditEntryFields(nameNeeded);
  saved.Restore();
  return accepted;
}

// A one-line dialog (title, blank delay): panel, label, message, one field.
// The field's result, negative when it was not accepted.
int16_t RunLineDialog(int16_t left, int16_t right, const char* label, const FormField& field,
                      const char* status) {
  const int16_t attr = InputAttr();
  SavedRegion saved(1, 11, 80, 14);
  DrawPanel(left, 11, right, 13, 1, attr, attr, ShadowAttr);
  PutString(left + 2, 12, 0, label, attr);
  ShowStatus(status);
  int16_t got = Edit(field);
  saved.Restore();
  return got;
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void EditEntryDialog(MenuNode* entry) {
  Load(NameText, entry->Name);
  Load(InfoText, entry->Info);
  Load(PassText, entry->Password);
  if (RunEntryForm("Input the new name, description, and password, press ESCAPE to cancel",
                   true, false))
    entry->SetStrings(Accepted(EntryFields[0], entry->Name), Accepted(EntryFields[1], entry->Info),
                      Accepted(EntryFields[2], entry->Password));
  ClearEntryBuffers();
}

void AddCommandDialog(Menu* menu) {
  ClearEntryBuffers();
  if (RunEntryForm("Input the item name, description, and password, press ESCAPE to cancel",
                   false, false)) {
    menu->AddCommand(new CommandItem(NameText, InfoText, PassText));
  }
  ClearEntryBuffers();
  DrawMenu(menu, MenuActive);
}

void AddSubmenuDialog(Menu* menu) {
  ClearEntryBuffers();
  if (RunEntryForm("Input the menu name, description, and password, press ESCAPE to cancel",
                   false, true)) {
    menu->AddSubmenu(new Menu(NameText, InfoText, PassText, 1, 4));
  }
  ClearEntryBuffers();
  DrawMenu(menu, MenuActive);
}

void MenuTitleDialog(Menu* menu) {
  Load(TitleText, menu->Title);
  if (RunLineDialog(15, 65, "Title = ", TitleField, "Input the new title for the current menu") >= 0)
    menu->SetTitle(Accepted(TitleField, menu->Title));
  memset(TitleText, 0, sizeof TitleText);
  DrawMenu(menu, MenuActive);
}

// A negative number, or one that does not fit in 32 bits, is refused with
// the error tone and the old delay kept.
void BlankDelayDialog() {
  memset(DelayText, 0, sizeof DelayText);
  snprintf(DelayText, sizeof DelayText, "%ld", static_cast<long>(DisplaySettings.BlankDelay));
  int16_t got = RunLineDialog(
      20, 69, "Blank Delay = ", DelayField,
      "Input the screen blank delay, zero to disable feature, ESCAPE to cancel");
  int32_t value = 0;
  if (got >= 0) {
    if (ReadDelayText(DelayText, &value) && value >= 0)
      DisplaySettings.BlankDelay = value;
    else
      Beep();
  }
  memset(DelayText, 0, sizeof DelayText);
}

bool ReadDelayText(const char* text, int32_t* value) {
  while (IsWhiteSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + (*text - '0');
    if (number > limit) return false;
  }
  *value = static_cast<int32_t>(negative ? -number : number);
  return true;
}
