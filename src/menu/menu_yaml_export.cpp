// Writing the settings and the menu tree as a YAML document. Texts go out as
// Unicode, each character as its glyph; control characters as escapes, and
// texts that a YAML reader would take for a number, a truth value or nothing
// in quotes.
#include <yaml-cpp/yaml.h>
#include "menu/menu_file.h"
#include "menu/menu_yaml.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

namespace Key = MenuYamlKey;

// Looks only at the start of the text: "3D Games" counts as a number and gets quotes it could do
// without, which changes nothing when it is read back. A sign is skipped first, so "-5" and
// "+.inf" match as well.
bool LooksLikeNumber(const char* p) {
  if (*p == '+' || *p == '-') ++p;
  if (*p == '.') return (p[1] >= '0' && p[1] <= '9') || SameIgnoringCase(p, ".inf") || SameIgnoringCase(p, ".nan");
  return *p >= '0' && *p <= '9';
}

// The empty text, "~" and "null" matter most here: unquoted they load as a null node, which the
// import refuses where it wants a text.
bool LooksLikeOtherType(const std::string& text) {
  static const char* const words[] = {"",   "~",     "null", "y",  "yes", "n", "no",
                                      "true", "false", "on",   "off", "<<",  "="};
  for (const char* word : words) {
    if (SameIgnoringCase(text.c_str(), word)) return true;
  }
  return LooksLikeNumber(text.c_str());
}

// Control characters stay as they are, for the emitter to escape; so does
// the invisible 0xFF (a no-break space).
std::string Unicode(const char* text, bool* escaped) {
  std::string out;
  // The bytes are read unsigned; as a signed char, 0x82 would be negative, pass the test for
  // control characters and go out raw, which is not valid UTF-8.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // The flag is only ever set here, so the caller clears it beforehand.
    if (*p < 0x20 || *p == 0xFF) *escaped = true;
    out += *p < 0x20 ? std::string(1, char(*p)) : Cp437Utf8(*p);
  }
  return out;
}

void EmitText(YAML::Emitter& out, const char* text) {
  bool escaped = false;
  std::string unicode = Unicode(text ? text : "", &escaped);
  // The quoting applies to the next scalar alone, so it has to be sent right before the text.
  if (escaped || LooksLikeOtherType(unicode)) out << YAML::DoubleQuoted;
  out << unicode;
}

void EmitTextField(YAML::Emitter& out, const char* key, const char* text) {
  out << YAML::Key << key << YAML::Value;
  EmitText(out, text);
}

// Names and values run in parallel and both need at least count elements. Flow style holds for
// this one mapping, which keeps a group on one line.
void EmitColours(YAML::Emitter& out, const char* key, const char* const* names, const int16_t* values,
                 int count) {
  out << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginMap;
  for (int i = 0; i < count; ++i) out << YAML::Key << names[i] << YAML::Value << values[i];
  out << YAML::EndMap;
}

void EmitSettings(YAML::Emitter& out, const DisplaySettingsRecord& s) {
  out << YAML::Key << Key::Settings << YAML::Value << YAML::BeginMap;
  const int16_t menus[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText, s.DefaultMenuBar};
  EmitColours(out, Key::NewMenuColours, Key::MenuColourKeys, menus, 4);
  // Must keep the order of DesktopColourKeys: DesktopInput goes out as "dialogs", HelpColour as
  // "help".
  const int16_t desktop[] = {s.DesktopLines, s.DesktopText, s.DesktopFill, s.DesktopInput, s.HelpColour};
  EmitColours(out, Key::DesktopColours, Key::DesktopColourKeys, desktop, 5);
  out << YAML::Key << Key::FillCharacter << YAML::Value << s.FillChar;
  // As the menu file writes it: its 32 bits unsigned.
  out << YAML::Key << Key::BlankDelay << YAML::Value << static_cast<unsigned long>(uint32_t(s.BlankDelay));
  out << YAML::EndMap;
}

// Name, description and password; empty ones are left out, except the name
// of an entry.
void EmitNodeFields(YAML::Emitter& out, const MenuNode* node, bool isEntry, bool clearPasswords) {
  // A field left out reads back as an empty text, so skipping it loses nothing.
  if (isEntry || node->Name[0]) EmitTextField(out, Key::Name, node->Name);
  if (node->Info[0]) EmitTextField(out, Key::Description, node->Info);
  if (!node->Password[0]) return;
  if (clearPasswords) {
    EmitTextField(out, Key::Password, node->Password);
    return;
  }
  out << YAML::Key << Key::CodedPassword << YAML::Value << EncodeCodedLine(node->Password);
}

// An item without a name that still has a description, password or command line fails this test
// and is written as a full mapping, so those are kept.
bool IsBareDivider(const CommandItem* item) {
  return !item->Name[0] && !item->Info[0] && !item->Password[0] && item->LineCount == 0;
}

void EmitItem(YAML::Emitter& out, const CommandItem* item, bool clearPasswords) {
  if (IsBareDivider(item)) {
    out << Key::Divider;
    return;
  }
  out << YAML::BeginMap;
  EmitNodeFields(out, item, true, clearPasswords);
  if (item->LineCount > 0) {
    out << YAML::Key << Key::Lines << YAML::Value << YAML::BeginSeq;
    // An empty command line comes out as "", not as a null that the import would refuse.
    for (int16_t i = 0; i < item->LineCount; ++i) EmitText(out, item->Lines[i]);
    out << YAML::EndSeq;
  }
  out << YAML::EndMap;
}

void EmitMenu(YAML::Emitter& out, const Menu* menu, bool isEntry, bool clearPasswords) {
  out << YAML::BeginMap;
  EmitNodeFields(out, menu, isEntry, clearPasswords);
  if (menu->Title && menu->Title[0]) EmitTextField(out, Key::Title, menu->Title);
  out << YAML::Key << Key::Column << YAML::Value << menu->Column;
  out << YAML::Key << Key::Row << YAML::Value << menu->Row;
  const int16_t colours[] = {menu->LinesColour, menu->TitleColour, menu->TextColour, menu->BarColour};
  EmitColours(out, Key::Colours, Key::MenuColourKeys, colours, 4);
  // Written even for a menu without entries, as []: the import tells a submenu from a command item
  // by this key alone, and would refuse the column of an item.
  out << YAML::Key << Key::Entries << YAML::Value;
  if (menu->Count == 0) out << YAML::Flow;
  out << YAML::BeginSeq;
  for (int16_t i = 0; i < menu->Count; ++i) {
    // The kind decides the cast, so it must match the object stored in the same slot.
    if (menu->Kinds[i] == KindMenu)
      EmitMenu(out, static_cast<const Menu*>(menu->Entries[i]), true, clearPasswords);
    else
      EmitItem(out, static_cast<const CommandItem*>(menu->Entries[i]), clearPasswords);
  }
  out << YAML::EndSeq << YAML::EndMap;
}

}  // namespace

std::string MenuYamlExport(const DisplaySettingsRecord& settings, const Menu* root, bool clearPasswords) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  EmitSettings(out, settings);
  out << YAML::Key << Key::Menu << YAML::Value;
  EmitMenu(out, root, false, clearPasswords);
  out << YAML::EndMap;
  // The emitter owns the buffer behind c_str, so the text is copied before it goes out of scope.
  return std::string(out.c_str()) + "\n";
}
