// Writing the settings and the menu tree as a YAML document, a block at a
// time. Texts go out as Unicode, each character as its glyph. The layout is
// the one documents have always had (block mappings and lists indented by
// two, colours as flow mappings), so exported menus kept in version control
// diff only where they changed. A text made of ordinary characters goes out
// as it is; every other one (control characters, which need escapes, texts
// a YAML reader would take for a number, a truth value or nothing, texts
// that start or end in a way a plain scalar cannot) is written by yaml-cpp's
// emitter, which quotes and escapes it.
#include <yaml-cpp/yaml.h>
#include <cstring>
#include "menu/menu_file.h"
#include "menu/menu_window.h"
#include "menu/menu_yaml.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

namespace Key = MenuYamlKey;

// ---- The output block ------------------------------------------------------------

constexpr size_t BlockSize = 1 << 16;
char Block[BlockSize + 1];   // one more for the NUL each piece ends in
size_t Used;
MenuYamlSink Sink;
void* SinkContext;
bool SinkRefused;

void Flush() {
  if (Used == 0 || SinkRefused) {
    Used = 0;
    return;
  }
  Block[Used] = 0;
  SinkRefused = !Sink(Block, Used, SinkContext);
  Used = 0;
}

void Put(const char* text, size_t size) {
  while (size > 0) {
    if (Used == BlockSize) Flush();
    size_t room = std::min(size, BlockSize - Used);
    memcpy(Block + Used, text, room);
    Used += room;
    text += room;
    size -= room;
  }
}

void Put(const char* text) { Put(text, strlen(text)); }

// A number outside what the editor sets (low..high) is written !as-is,
// which import takes for a value the file holds as it stands.
void PutNumber(long number, long low, long high) {
  char text[32];
  const char* tag = number < low || number > high ? "!as-is " : "";
  Put(text, size_t(snprintf(text, sizeof text, "%s%ld", tag, number)));
}


// The start of a line at `indent`; the first line of a list item has its
// "- " in the last two columns of the indent.
bool ItemStart;

void StartLine(int indent) {
  static const char blanks[] = "                                                                ";
  int lead = ItemStart ? indent - 2 : indent;
  for (; lead > 64; lead -= 64) Put(blanks, 64);
  Put(blanks, size_t(lead));
  if (ItemStart) Put("- ", 2);
  ItemStart = false;
}

void StartField(int indent, const char* key) {
  StartLine(indent);
  Put(key);
  Put(":", 1);
}

// ---- Texts ------------------------------------------------------------------------------

bool LooksLikeNumber(const char* p) {
  if (*p == '+' || *p == '-') ++p;
  if (*p == '.') return (p[1] >= '0' && p[1] <= '9') || SameIgnoringCase(p, ".inf") || SameIgnoringCase(p, ".nan");
  return *p >= '0' && *p <= '9';
}

bool LooksLikeOtherType(const char* text) {
  static const char* const words[] = {"",   "~",     "null", "y",  "yes", "n", "no",
                                      "true", "false", "on",   "off", "<<",  "="};
  for (const char* word : words) {
    if (SameIgnoringCase(text, word)) return true;
  }
  return LooksLikeNumber(text);
}

// Control characters (written as escapes) and the invisible 0xFF (a
// no-break space).
bool NeedsEscapes(const unsigned char* p) {
  for (; *p; ++p) {
    if (*p < 0x20 || *p == 0xFF) return true;
  }
  return false;
}

// Whether a text of glyphs is a plain scalar as it stands: it starts with a
// letter, a path's slash or a character beyond ASCII, holds no control
// character, and has no ": ", " #", final colon or final blank, which a
// YAML reader would take for structure.
bool PlainAsItStands(const unsigned char* p) {
  unsigned char first = *p;
  if (!((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && first != '\\' && first != '/' && first < 0x7F) return false;
  for (; *p; ++p) {
    if (*p == ':' && (p[1] == ' ' || p[1] == 0)) return false;
    if (*p == ' ' && (p[1] == '#' || p[1] == 0)) return false;
  }
  return true;
}

// Control characters stay as they are, for the emitter to escape.
std::string Unicode(const unsigned char* p) {
  std::string out;
  for (; *p; ++p) out += *p < 0x20 ? std::string(1, char(*p)) : Cp437Utf8(*p);
  return out;
}

void PutText(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  bool quoted = NeedsEscapes(p) || LooksLikeOtherType(reinterpret_cast<const char*>(p));
  if (!quoted && PlainAsItStands(p)) {
    for (; *p; ++p) {
      if (*p < 0x7F)
        Put(reinterpret_cast<const char*>(p), 1);
      else
        Put(Cp437Utf8(*p));
    }
    return;
  }
  YAML::Emitter scalar;
  if (quoted) scalar << YAML::DoubleQuoted;
  scalar << Unicode(p);
  Put(scalar.c_str(), scalar.size());
}

void PutTextField(int indent, const char* key, const char* text) {
  StartField(indent, key);
  Put(" ", 1);
  PutText(text);
  Put("\n", 1);
}

void PutNumberField(int indent, const char* key, long number, long low, long high) {
  StartField(indent, key);
  Put(" ", 1);
  PutNumber(number, low, high);
  Put("\n", 1);
}

void PutColours(int indent, const char* key, const char* const* names, const int16_t* values, int count) {
  StartField(indent, key);
  for (int i = 0; i < count; ++i) {
    Put(i == 0 ? " {" : ", ");
    Put(names[i]);
    Put(": ", 2);
    PutNumber(values[i], 0, 255);
  }
  Put("}\n", 2);
}

// ---- Records ------------------------------------------------------------------------------

void PutSettings(const DisplaySettingsRecord& s) {
  Put("settings:\n");
  const int16_t menus[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText, s.DefaultMenuBar};
  PutColours(2, Key::NewMenuColours, Key::MenuColourKeys, menus, 4);
  const int16_t desktop[] = {s.DesktopLines, s.DesktopText, s.DesktopFill, s.DesktopInput, s.HelpColour};
  PutColours(2, Key::DesktopColours, Key::DesktopColourKeys, desktop, 5);
  PutNumberField(2, Key::FillCharacter, s.FillChar, 0, 255);
  // As the menu file writes it: its 32 bits unsigned. The editor sets up to
  // 2147483647 seconds.
  PutNumberField(2, Key::BlankDelay, long(uint32_t(s.BlankDelay)), 0, 2147483647);
}

// Name, description and password; empty ones are left out, except the name
// of an entry.
void PutNodeFields(int indent, const MenuNode* node, bool isEntry, bool clearPasswords) {
  if (isEntry || node->Name[0]) PutTextField(indent, Key::Name, node->Name);
  if (node->Info[0]) PutTextField(indent, Key::Description, node->Info);
  if (!node->Password[0]) return;
  if (clearPasswords) {
    PutTextField(indent, Key::Password, node->Password);
    return;
  }
  StartField(indent, Key::CodedPassword);   // hex digits and commas: plain
  Put(" ", 1);
  Put(EncodeCodedLine(node->Password));
  Put("\n", 1);
}

// An item without a name that still has a description, password or command line fails this test
// and is written as a full mapping, so those are kept.
bool IsBareDivider(const CommandItem* item) {
  return !item->Name[0] && !item->Info[0] && !item->Password[0] && item->LineCount == 0;
}

// An entry of a list at `indent` (its fields two further in).
void PutItem(int indent, const CommandItem* item, bool clearPasswords) {
  ItemStart = true;
  if (IsBareDivider(item)) {
    StartLine(indent);
    Put(Key::Divider);
    Put("\n", 1);
    return;
  }
  PutNodeFields(indent, item, true, clearPasswords);
  if (item->LineCount == 0) return;
  StartField(indent, Key::Lines);
  Put("\n", 1);
  for (int16_t i = 0; i < item->LineCount; ++i) {
    ItemStart = true;
    StartLine(indent + 4);
    PutText(item->Lines[i]);
    Put("\n", 1);
  }
}

void PutMenu(int indent, const Menu* menu, bool isEntry, bool clearPasswords) {
  ItemStart = isEntry;
  PutNodeFields(indent, menu, isEntry, clearPasswords);
  if (menu->Title && menu->Title[0]) PutTextField(indent, Key::Title, menu->Title);
  // Where the editor keeps the window (frame and shadow on the desktop).
  PutNumberField(indent, Key::Column, menu->Column, 1, 77 - WindowWidth(menu));
  PutNumberField(indent, Key::Row, menu->Row, 4, 20 - menu->Count);
  const int16_t colours[] = {menu->LinesColour, menu->TitleColour, menu->TextColour, menu->BarColour};
  PutColours(indent, Key::Colours, Key::MenuColourKeys, colours, 4);
  StartField(indent, Key::Entries);
  Put(menu->Count == 0 ? " []\n" : "\n");
  for (int16_t i = 0; i < menu->Count && !SinkRefused; ++i) {
    if (menu->Kinds[i] == KindMenu)
      PutMenu(indent + 4, static_cast<const Menu*>(menu->Entries[i]), true, clearPasswords);
    else
      PutItem(indent + 4, static_cast<const CommandItem*>(menu->Entries[i]), clearPasswords);
  }
}

bool AppendTo(const char* piece, size_t size, void* text) {
  static_cast<std::string*>(text)->append(piece, size);
  return true;
}

}  // namespace

bool MenuYamlWrite(const DisplaySettingsRecord& settings, const Menu* root, bool clearPasswords, MenuYamlSink sink,
                   void* context) {
  Sink = sink;
  SinkContext = context;
  SinkRefused = false;
  Used = 0;
  ItemStart = false;
  PutSettings(settings);
  Put("menu:\n");
  PutMenu(2, root, false, clearPasswords);
  Flush();
  return !SinkRefused;
}

std::string MenuYamlExport(const DisplaySettingsRecord& settings, const Menu* root, bool clearPasswords) {
  std::string document;
  MenuYamlWrite(settings, root, clearPasswords, AppendTo, &document);
  return document;
}
