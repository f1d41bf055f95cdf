// The navigator's key table: preconditions of each key and its action.
#include <cstdio>
#include <cstring>
#include "editor/command_editor.h"
#include "editor/entry_dialogs.h"
#include "editor/help_screens.h"
#include "editor/menu_file_picker.h"
#include "editor/menu_move.h"
#include "editor/password_check.h"
#include "menu/entry_list.h"
#include "menu/menu_file.h"
#include "menu/menu_trust.h"
#include "menu/menu_window.h"
#include "navigator/colour_scheme.h"
#include "navigator/navigator.h"
#include "navigator/navigator_parts.h"
#include "navigator/navigator_state.h"
#include "navigator/status_line.h"
#include "platform/ascii.h"
#include "shell/globals.h"
#include "shell/cycle_services.h"
#include "tui/keyboard.h"
#include "tui/sounds.h"

namespace {

// Bits that a KeyRule combines and Allowed tests. The three that look at the highlighted entry are
// tested only when NeedEntries is set too; in a row without it they have no effect.
enum Needs : uint8_t {
  NeedEdit = 1,        // refused in run mode
  NeedUnmarked = 2,    // refused while an entry is marked for a move
  NeedEntries = 4,     // Count > 0
  NeedRoom = 8,        // Count < 16
  NeedSubmenu = 16,    // the highlighted entry is a submenu
  NeedCommand = 32,    // the highlighted entry is a command item
  NeedNamed = 64,      // the highlighted entry is not a divider
};

using KeyAction = int16_t (*)(Menu* menu, int16_t* marked);

// One row of the key table. Action runs only after Allowed has accepted Needs, so an action may
// index Entries[Current] unchecked as long as its row has NeedEntries.
struct KeyRule {
  int16_t Code;
  uint8_t Needs;
  KeyAction Action;
};

// Brings Current back into range after entries were removed: with Current 2 and Count down to 2 it
// becomes 1. For an empty menu the first line yields -1, which the second turns into 0.
void ClampCurrent(Menu* menu) {
  if (menu->Current > menu->Count - 1) menu->Current = menu->Count - 1;
  if (menu->Count == 0) menu->Current = 0;
}

// Runs the submenu as a nested Navigate call, so this returns only when that loop ends. The index
// is pushed only when no replay is running; EscapeKey pops it when the submenu is closed by Esc.
void OpenSubmenu(Menu* menu, Menu* submenu) {
  if (PathPos == PathDepth) {
    if (ReplayState == ReplayNone)
      PushPath(menu->Current);
    else if (ReplayState == ReplayOpening)
      ReplayState = ReplayLastMenu;
  }
  DrawMenu(menu, MenuInactive);
  Navigate(submenu);
  DrawMenu(menu, MenuActive);
}

// Hands the item to the launch batch file and ends; when the file cannot be
// written the menu comes back with a notice and the user stays in it.
void LaunchItem(Menu* menu, const CommandItem* item) {
  if (item->LineCount > 0 && strcmp(item->Lines[0], "!dead") == 0) return;
  CloseWindow(menu);
  SavedIndex = menu->Current;
  menu->LastIndex = menu->Current;
  PcFileWorkBegin();
  int written = WriteLaunchBatch(item);
  PcFileWorkEnd();
  if (written == 0) ExitProgram(0, nullptr);
  DrawMenu(menu, MenuActive);
  DescribeLaunchFailure(PendingNotice, sizeof PendingNotice);
}

// In edit mode (NoEdit 0) Enter opens submenus only and asks for no password. In run mode both
// kinds go through CheckEntryPassword first, and any non-zero result refuses the key.
int16_t EnterKey(Menu* menu, int16_t*) {
  MenuNode* entry = menu->Entries[menu->Current];
  bool submenu = menu->Kinds[menu->Current] == KindMenu;
  if (NoEdit == 0 && !submenu) return KeyRefused;
  if (NoEdit != 0 && CheckEntryPassword(entry) != 0) return KeyRefused;
  // The casts rely on Kinds running parallel to Entries: whatever is not KindMenu is treated as a
  // CommandItem. Dividers do not get here, since the Enter row has NeedNamed.
  if (submenu)
    OpenSubmenu(menu, static_cast<Menu*>(entry));
  else
    LaunchItem(menu, static_cast<CommandItem*>(entry));
  return KeyDone;
}

// A menu without a parent refuses Esc, so the outermost one cannot be closed this way. Otherwise
// MenuClosed tells the caller that the window is already gone.
int16_t EscapeKey(Menu* menu, int16_t*) {
  if (!menu->GetParent()) return KeyRefused;
  CloseWindow(menu);
  menu->LastIndex = menu->Current;
  PopPath();
  return MenuClosed;
}

// One step with wrap-around; run mode steps on over dividers.
int16_t StepHighlight(Menu* menu, int16_t step) {
  int16_t start = menu->Current;
  do {
    // Adding Count keeps the left side of the remainder from going negative: up from 0 in a menu
    // of 5 gives (0 - 1 + 5) % 5 = 4. Count must not be 0, which NeedEntries in both rows ensures.
    // The comparison with start ends the loop when no other entry has a name.
    menu->Current = (menu->Current + step + menu->Count) % menu->Count;
  } while (NoEdit != 0 && !HasName(menu->Entries[menu->Current]) && menu->Current != start);
  return KeyDone;
}

int16_t UpKey(Menu* menu, int16_t*) { return StepHighlight(menu, -1); }
int16_t DownKey(Menu* menu, int16_t*) { return StepHighlight(menu, 1); }

bool IsSearchKey(int16_t key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

// The next entry after the highlighted one whose name starts with the key.
void SearchLetter(Menu* menu, int16_t key) {
  // The search begins after the highlighted entry, so pressing the same letter again moves on to
  // the next match. Without a match it comes round to start and the highlight stays. Both sides
  // are upper-cased, so 'e' finds "Edit".
  int16_t start = menu->Current;
  char wanted = UpperAscii(static_cast<char>(key));
  do {
    menu->Current = (menu->Current + 1) % menu->Count;
  } while (UpperAscii(menu->Entries[menu->Current]->Name[0]) != wanted &&
           menu->Current != start);
}

// The first press stores the highlighted index, the second moves that entry to the highlight and
// clears the mark. The mark lives with the caller, which keeps it between keys.
int16_t MarkKey(Menu* menu, int16_t* marked) {
  if (*marked == NoMark) {
    *marked = menu->Current;
    return KeyDone;
  }
  MoveEntry(menu, *marked, menu->Current);
  *marked = NoMark;
  return KeyDone;
}

int16_t ClipKey(Menu* menu, int16_t*) {
  ClipEntry(menu, menu->Current);
  // The list may be shorter now, and Current must not point past its end.
  ClampCurrent(menu);
  return KeyDone;
}

// Serves two rows: Alt-D with NeedSubmenu and Del with NeedCommand, so each key deletes its own
// kind of entry only.
int16_t DeleteKey(Menu* menu, int16_t*) {
  DeleteEntry(menu, menu->Current);
  ClampCurrent(menu);
  return KeyDone;
}

int16_t PasteKey(Menu* menu, int16_t*) {
  PasteEntry(menu);
  return KeyDone;
}

int16_t SaveKey(Menu*, int16_t*) {
  bool over = NavigatorState.SaveOverNext && !KeyTypedBeforeNotice();
  NavigatorState.SaveOverNext = false;
  int result = SaveMenuFile(over);
  char why[60];
  switch (result) {
    case SaveDone: break;
    case SaveChanged:
      NavigatorState.SaveOverNext = true;
      snprintf(PendingNotice, sizeof PendingNotice,
               "%s changed since it was read here: not saved. F10 again saves over it", MenuFileName);
      break;
    case SaveNotRead:
      DescribeUnreadMenuFile(why, sizeof why);
      snprintf(PendingNotice, sizeof PendingNotice, "Not saved: %s", why);
      break;
    case SaveRefused:
      snprintf(PendingNotice, sizeof PendingNotice, "Not saved: %s", SaveRefusal());
      break;
    default:
      if (SaveObstacle())
        snprintf(PendingNotice, sizeof PendingNotice, "Unable to save menu file %s: %s is in the way",
                 MenuFileName, SaveObstacle());
      else
        snprintf(PendingNotice, sizeof PendingNotice, "Unable to save menu file %s", MenuFileName);
  }
  // Keys typed while the save waited are acted on after the notice is up,
  // and it stays until one typed after it.
  if (result != SaveDone) {
    ShowStatus(PendingNotice);
    NoticeHeldKeys = KeysTypedAhead();
    LowBuzz();
  }
  return KeyDone;
}

int16_t EditEntryKey(Menu* menu, int16_t*) {
  EditEntryDialog(menu->Entries[menu->Current]);
  DrawMenu(menu, MenuActive);
  return KeyDone;
}

int16_t CommandEditorKey(Menu* menu, int16_t*) {
  // The cast holds because the Alt-E row demands NeedCommand.
  CommandEditor(static_cast<CommandItem*>(menu->Entries[menu->Current]));
  return KeyDone;
}

int16_t AddSubmenuKey(Menu* menu, int16_t*) {
  AddSubmenuDialog(menu);
  return KeyDone;
}

int16_t AddCommandKey(Menu* menu, int16_t*) {
  AddCommandDialog(menu);
  return KeyDone;
}

int16_t TitleKey(Menu* menu, int16_t*) {
  MenuTitleDialog(menu);
  return KeyDone;
}

int16_t BlankDelayKey(Menu*, int16_t*) {
  BlankDelayDialog();
  return KeyDone;
}

int16_t HelpKey(Menu*, int16_t*) {
  EditorHelpScreen();
  return KeyDone;
}

int16_t ExitKey(Menu*, int16_t*) {
  ExitAction = ExitEnd;   // the pass loop closes the window and returns
  return KeyDone;
}

int16_t MoveKey(Menu* menu, int16_t*) {
  // Set before the call because the mouse path enters the same MoveMenu with MoveButton in this
  // global.
  MoveMode = MoveKeyboard;
  MoveMenu(menu, menu->Current);
  return KeyDone;
}

int16_t PickerKey(Menu*, int16_t*) {
  MenuFilePicker();
  return KeyDone;
}

// One action for all the fill and colour rows; LastKey still holds the key and tells
// ChangeColourSetting which setting is meant.
int16_t ColourKey(Menu* menu, int16_t*) {
  ChangeColourSetting(menu, menu->LastKey);
  return KeyDone;
}

constexpr uint8_t EditFree = NeedEdit | NeedUnmarked;
constexpr uint8_t EditEntry = NeedEdit | NeedUnmarked | NeedEntries;
// Has no NeedEntries, so that an empty menu can receive its first entry.
constexpr uint8_t EditAdd = NeedEdit | NeedUnmarked | NeedRoom;

// A new key needs just a row here, but letters and digits never reach the table because ActOnKey
// takes them for the search. Alt-M lacks NeedUnmarked on purpose of its second press, which must
// get through while a mark is set. Esc has no conditions and works in both modes.
const KeyRule KeyRules[] = {
    {KeyTab, EditFree, MoveKey},
    {KeyEnter, NeedEntries | NeedUnmarked | NeedNamed, EnterKey},
    {KeyEsc, 0, EscapeKey},
    {KeySpace, EditEntry, EditEntryKey},
    {KeyAltE, EditEntry | NeedCommand | NeedNamed, CommandEditorKey},
    {KeyAltI, EditAdd, AddSubmenuKey},
    {KeyAltP, EditAdd, PasteKey},
    {KeyAltD, EditEntry | NeedSubmenu, DeleteKey},
    {KeyAltX, NeedEdit, ExitKey},
    {KeyAltC, EditEntry, ClipKey},
    {KeyAltB, NeedEdit, BlankDelayKey},
    {KeyAltM, NeedEdit | NeedEntries, MarkKey},
    {KeyF1, NeedEdit, HelpKey},
    {KeyF2, EditFree, ColourKey},                 // fill character
    {KeyF3, EditFree, ColourKey},                 // help colour
    {KeyF4, NeedEdit, TitleKey},
    {KeyF5, EditFree, ColourKey},                 // this menu's colours
    {KeyF6, EditFree, ColourKey},
    {KeyF7, EditFree, ColourKey},
    {KeyF8, EditFree, ColourKey},
    {KeyF9, EditFree, PickerKey},
    {KeyF10, EditFree, SaveKey},
    {KeyUp, NeedEntries, UpKey},
    {KeyDown, NeedEntries, DownKey},
    {KeyIns, EditAdd, AddCommandKey},
    {KeyDel, EditEntry | NeedCommand, DeleteKey},
    {KeyShiftF5, EditFree, ColourKey},            // default menu colours
    {KeyShiftF6, EditFree, ColourKey},
    {KeyShiftF7, EditFree, ColourKey},
    {KeyShiftF8, EditFree, ColourKey},
    {KeyAltF5, EditFree, ColourKey},              // desktop colours
    {KeyAltF6, EditFree, ColourKey},
    {KeyAltF7, EditFree, ColourKey},
    {KeyAltF8, EditFree, ColourKey},
};

// The first row with the code wins, so a second row for the same key would have no effect.
const KeyRule* FindRule(int16_t key) {
  for (const KeyRule& rule : KeyRules)
    if (rule.Code == key) return &rule;
  return nullptr;
}

bool Allowed(const Menu* menu, uint8_t needs, int16_t marked) {
  if ((needs & NeedEdit) && NoEdit != 0) return false;
  if ((needs & NeedUnmarked) && marked != NoMark) return false;
  if ((needs & NeedEntries) && menu->Count <= 0) return false;
  if ((needs & NeedRoom) && menu->Count >= MaxEntries) return false;
  // Returning here keeps Kinds[Current] from being read for a menu that may be empty. Past this
  // point Count is above 0. Del on a submenu, for example, passes the tests above and is then
  // refused by NeedCommand.
  if (!(needs & NeedEntries)) return true;
  int16_t kind = menu->Kinds[menu->Current];
  if ((needs & NeedSubmenu) && kind != KindMenu) return false;
  if ((needs & NeedCommand) && kind != KindCommand) return false;
  return !(needs & NeedNamed) || HasName(menu->Entries[menu->Current]);
}

}  // namespace

int16_t ActOnKey(Menu* menu, int16_t* marked) {
  int16_t key = menu->LastKey;
  if (key != KeyF10) NavigatorState.SaveOverNext = false;
  if (IsSearchKey(key)) {
    if (menu->Count <= 0) return KeyRefused;
    SearchLetter(menu, key);
    return KeyDone;
  }
  const KeyRule* rule = FindRule(key);
  if (!rule || !Allowed(menu, rule->Needs, *marked)) return KeyRefused;
  return rule->Action(menu, marked);
}
