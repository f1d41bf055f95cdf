// The menu file as a YAML document and back: the display settings, then the
// tree in the order of the file. Exact both ways for every file the writer
// makes; a document that the file cannot hold as it stands is refused.
#pragma once
#include <string>
#include "menu/menu_tree.h"
#include "shell/globals.h"

// The document of the settings and the tree under root (UTF-8), handed to
// the sink a block at a time, each piece followed by a NUL; false when the
// sink refused a piece (nothing more is written then). Passwords are
// written coded, or in the clear when asked.
using MenuYamlSink = bool (*)(const char* piece, size_t size, void* context);
bool MenuYamlWrite(const DisplaySettingsRecord& settings, const Menu* root, bool clearPasswords, MenuYamlSink sink,
                   void* context);
// The same document as one text.
std::string MenuYamlExport(const DisplaySettingsRecord& settings, const Menu* root, bool clearPasswords);

// Where and why a document was refused: its line and column (from 1; 0 when
// the fault has no place, as an empty document).
struct MenuYamlError {
  int Line, Column;
  std::string Message;
};
// The settings and a new tree (the caller owns it) from a document; nullptr
// and the first fault in *error when it is refused.
Menu* MenuYamlImport(const std::string& document, DisplaySettingsRecord* settings, MenuYamlError* error);
// A message about a document as one line of printable text: control
// characters and bytes that are not UTF-8 become \xNN escapes.
std::string MenuYamlMessageLine(const std::string& text);

// ---- The document's field names ---------------------------------------------
namespace MenuYamlKey {
constexpr char Settings[] = "settings";
constexpr char NewMenuColours[] = "new-menu-colours";   // lines, title, text, bar
constexpr char DesktopColours[] = "desktop-colours";    // lines, text, fill, dialogs, help
constexpr char FillCharacter[] = "fill-character";
constexpr char BlankDelay[] = "blank-delay";
constexpr char Menu[] = "menu";                         // the root menu
constexpr char Name[] = "name";
constexpr char Description[] = "description";
constexpr char Password[] = "password";                 // in the clear
constexpr char CodedPassword[] = "coded-password";      // as the menu file codes it
constexpr char Title[] = "title";
constexpr char Column[] = "column";
constexpr char Row[] = "row";
constexpr char Colours[] = "colours";                   // lines, title, text, bar
constexpr char Entries[] = "entries";                   // what makes an entry a submenu
constexpr char Lines[] = "lines";                       // an item's command lines
constexpr char Divider[] = "divider";                   // an entry that is only a divider line
// The colours of a menu and of new menus, in the order of the menu file.
constexpr const char* MenuColourKeys[4] = {"lines", "title", "text", "bar"};
constexpr const char* DesktopColourKeys[5] = {"lines", "text", "fill", "dialogs", "help"};
}  // namespace MenuYamlKey
