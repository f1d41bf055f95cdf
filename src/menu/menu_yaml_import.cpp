// Reading the settings and the menu tree from a YAML document. The whole
// document is checked as the tree is built: every field known, given once
// and of its type, every text in code page 437 and within its field, every
// table within its size. The first fault refuses the document; nothing is
// cut or dropped.
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>
#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>
#include "menu/menu_file.h"
#include "menu/menu_yaml.h"
#include "platform/cp437.h"

namespace {

namespace Key = MenuYamlKey;

// Entries and command lines of one document in all: more can only come from
// aliases that repeat menus inside themselves.
constexpr long MostNodes = 1000000;

MenuYamlError* Error;
long Nodes;
DisplaySettingsRecord Settings;   // the document's, once read

bool Fail(const YAML::Mark& mark, const std::string& message) {
  Error->Line = mark.is_null() ? 0 : mark.line + 1;
  Error->Column = mark.is_null() ? 0 : mark.column + 1;
  Error->Message = message;
  return false;
}

std::string Quoted(const char* key) { return std::string("'") + key + "'"; }

// ---- Fields of a mapping -------------------------------------------------------

struct Field {
  Field(const char* key = nullptr) : Key(key) {}
  const char* Key;
  bool Given = false;
  YAML::Node Value;
  YAML::Mark Mark;   // of the value; of the key when the value is left empty
};

// The fields of a mapping by their keys: each one known and given once.
bool TakeFields(const YAML::Node& map, const char* what, Field* fields, int count) {
  if (!map.IsMap()) return Fail(map.Mark(), std::string(what) + " must be a mapping of fields");
  for (YAML::const_iterator it = map.begin(); it != map.end(); ++it) {
    YAML::Node key = it->first;   // a copy: the iterator gives a temporary pair
    Field* field = nullptr;
    for (int i = 0; i < count && key.IsScalar(); ++i) {
      if (key.Scalar() == fields[i].Key) field = &fields[i];
    }
    if (!field) return Fail(key.Mark(), "unknown field '" + key.Scalar() + "' in " + what);
    if (field->Given) return Fail(key.Mark(), Quoted(field->Key) + " is given twice");
    field->Given = true;
    field->Value.reset(it->second);
    field->Mark = it->second.IsNull() ? key.Mark() : it->second.Mark();
  }
  return true;
}

// ---- Numbers and texts ------------------------------------------------------------

int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
  return v < base ? v : -1;
}

// A plain scalar of decimal digits, or hexadecimal ones after 0x, with an
// optional sign.
bool ParseInteger(const std::string& text, long long* value) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  int base = 10;
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    v = v * base + digit;
    if (v > (1LL << 40)) v = 1LL << 40;   // far out of every range
  }
  *value = negative ? -v : v;
  return true;
}

bool IsPlainScalar(const YAML::Node& node) { return node.IsScalar() && node.Tag() == "?"; }

bool TakeNumber(const YAML::Node& node, const YAML::Mark& mark, const char* key, long long low, long long high,
                long long* value) {
  if (!IsPlainScalar(node) || !ParseInteger(node.Scalar(), value))
    return Fail(mark, Quoted(key) + " must be a number");
  if (*value < low || *value > high)
    return Fail(mark, Quoted(key) + " must be between " + std::to_string(low) + " and " +
                                 std::to_string(high));
  return true;
}

bool TakeNumber16(const Field& field, int16_t* value) {
  long long v = 0;
  if (!TakeNumber(field.Value, field.Mark, field.Key, -32768, 32767, &v)) return false;
  *value = int16_t(v);
  return true;
}


// A text in code page 437, at most `most` characters; a line break only
// where the field allows it (a password is coded on one line). What names
// the text in messages.
bool TakeText(const YAML::Node& node, const YAML::Mark& mark, const std::string& what, size_t most, bool lineBreaks,
              std::string* text) {
  if (!node.IsScalar()) {
    std::string hint = node.IsNull() ? " (\"\" for an empty one)" : "";
    return Fail(mark, what + " must be a text" + hint);
  }
  const std::string& unicode = node.Scalar();
  int32_t dropped = 0;   // stays 0 when nothing is dropped
  text->clear();
  Utf8ToCp437(unicode.data(), unicode.size(), text, &dropped);
  if (dropped == Utf8Invalid) return Fail(mark, what + " holds bytes that are not UTF-8");
  if (dropped) {
    char name[16];
    snprintf(name, sizeof name, "U+%04X", unsigned(dropped));
    return Fail(mark, what + " holds " + name + ", which code page 437 does not have");
  }
  if (memchr(text->data(), 0, text->size())) return Fail(mark, what + " holds a NUL character");
  if (!lineBreaks && memchr(text->data(), '\n', text->size()))
    return Fail(mark, what + " holds a line break, which its line in the menu file cannot");
  if (text->size() > most)
    return Fail(mark, what + " is " + std::to_string(text->size()) + " characters long; at most " +
                                 std::to_string(most) + " fit");
  return true;
}

bool TakeTextField(const Field& field, size_t most, std::string* text) {
  text->clear();
  return !field.Given || TakeText(field.Value, field.Mark, Quoted(field.Key), most, false, text);
}

// ---- Records ----------------------------------------------------------------------

// The colours of a group, by name; those not given keep their values.
bool TakeColours(const Field& group, const char* const* names, int count, int16_t* values) {
  if (!group.Given) return true;
  Field fields[5] = {};
  for (int i = 0; i < count; ++i) fields[i].Key = names[i];
  std::string what = Quoted(group.Key);
  if (!TakeFields(group.Value, what.c_str(), fields, count)) return false;
  for (int i = 0; i < count; ++i) {
    if (fields[i].Given && !TakeNumber16(fields[i], &values[i])) return false;
  }
  return true;
}

// A number, or a text of one character.
bool TakeFillCharacter(const Field& field, int16_t* value) {
  if (!field.Given) return true;
  long long number = 0;
  if (IsPlainScalar(field.Value) && ParseInteger(field.Value.Scalar(), &number))
    return TakeNumber16(field, value);
  std::string text;
  if (!TakeText(field.Value, field.Mark, Quoted(field.Key), 1, false, &text)) return false;
  if (text.size() != 1) return Fail(field.Mark, Quoted(field.Key) + " must be one character or a number");
  *value = int16_t(uint8_t(text[0]));
  return true;
}

bool TakeSettings(const Field& field) {
  Settings = DefaultDisplaySettings;
  if (!field.Given) return true;
  Field fields[] = {{Key::NewMenuColours}, {Key::DesktopColours}, {Key::FillCharacter}, {Key::BlankDelay}};
  if (!TakeFields(field.Value, "the settings", fields, 4)) return false;
  DisplaySettingsRecord& s = Settings;
  int16_t menus[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText, s.DefaultMenuBar};
  int16_t desktop[] = {s.DesktopLines, s.DesktopText, s.DesktopFill, s.DesktopInput, s.HelpColour};
  long long delay = uint32_t(s.BlankDelay);
  if (!TakeColours(fields[0], Key::MenuColourKeys, 4, menus) ||
      !TakeColours(fields[1], Key::DesktopColourKeys, 5, desktop) || !TakeFillCharacter(fields[2], &s.FillChar) ||
      (fields[3].Given && !TakeNumber(fields[3].Value, fields[3].Mark, Key::BlankDelay, 0, 4294967295LL, &delay)))
    return false;
  s = {menus[0],   menus[1],   menus[2],   menus[3],   desktop[0],          desktop[1],
       desktop[2], desktop[3], desktop[4], s.FillChar, int32_t(uint32_t(delay))};
  return true;
}

// A coded password exactly as the menu file holds it: the length, then one
// number for each character, none of them NUL.
bool TakeCodedPassword(const Field& field, std::string* password) {
  std::string line;
  if (!TakeText(field.Value, field.Mark, Quoted(field.Key), 3 * 32, false, &line)) return false;
  char decoded[32];
  size_t numbers = size_t(std::count(line.begin(), line.end(), ',')) + 1;
  if (DecodeCodedLine(line.c_str(), decoded) != 0 || numbers != strlen(decoded) + 1)
    return Fail(field.Mark, Quoted(field.Key) + " is not a coded password of at most 31 characters");
  *password = decoded;
  return true;
}

bool TakePassword(const Field& clear, const Field& coded, std::string* password) {
  password->clear();
  if (clear.Given && coded.Given)
    return Fail(coded.Mark, Quoted(clear.Key) + " and " + Quoted(coded.Key) + " are both given");
  if (coded.Given) return TakeCodedPassword(coded, password);
  return !clear.Given || TakeText(clear.Value, clear.Mark, Quoted(clear.Key), MaxNameText, true, password);
}

// The fields every entry has, first in its table.
enum NodeField { FieldName, FieldDescription, FieldPassword, FieldCoded };

struct NodeTexts {
  std::string Name, Info, Password;
};

bool TakeNodeTexts(const Field* fields, NodeTexts* texts) {
  return TakeTextField(fields[FieldName], MaxNameText, &texts->Name) &&
         TakeTextField(fields[FieldDescription], MaxInfoText, &texts->Info) &&
         TakePassword(fields[FieldPassword], fields[FieldCoded], &texts->Password);
}

bool CountNode(const YAML::Node& node) {
  return ++Nodes <= MostNodes ||
         Fail(node.Mark(), "more than " + std::to_string(MostNodes) + " entries and command lines in all");
}

CommandItem* TakeItem(const YAML::Node& node) {
  Field fields[] = {{Key::Name},  {Key::Description}, {Key::Password}, {Key::CodedPassword}, {Key::Lines},
                    {Key::Title}, {Key::Column},      {Key::Row},      {Key::Colours}};
  NodeTexts texts;
  if (!TakeFields(node, "a command item", fields, 9) || !TakeNodeTexts(fields, &texts)) return nullptr;
  for (int i = 5; i < 9; ++i) {
    if (fields[i].Given) {
      Fail(fields[i].Mark, Quoted(fields[i].Key) + " is a field of submenus: an entry with " +
                                       Quoted(Key::Entries) + " is one");
      return nullptr;
    }
  }
  const Field& lines = fields[4];
  if (lines.Given && !lines.Value.IsSequence()) {
    Fail(lines.Mark, Quoted(Key::Lines) + " must be a list of command lines");
    return nullptr;
  }
  std::vector<std::string> taken;
  std::string line;
  for (YAML::const_iterator it = lines.Value.begin(); lines.Given && it != lines.Value.end(); ++it) {
    if (!CountNode(*it) || !TakeText(*it, it->Mark(), "a command line", MaxCommandText, false, &line))
      return nullptr;
    if (taken.size() == size_t(MaxLines)) {
      Fail(it->Mark(), "more than 100 command lines");
      return nullptr;
    }
    taken.push_back(line);
  }
  const char* lineTexts[MaxLines];
  for (size_t i = 0; i < taken.size(); ++i) lineTexts[i] = taken[i].c_str();
  return NewCommandItem(texts.Name.c_str(), texts.Info.c_str(), texts.Password.c_str(), lineTexts,
                        int16_t(taken.size()));
}

Menu* TakeMenu(const YAML::Node& node, int depth);

bool IsSubmenu(const YAML::Node& node) {
  for (YAML::const_iterator it = node.begin(); node.IsMap() && it != node.end(); ++it) {
    if (it->first.IsScalar() && it->first.Scalar() == Key::Entries) return true;
  }
  return false;
}

// One entry added to the menu: a submenu, a command item or a bare divider.
bool TakeEntry(const YAML::Node& node, Menu* menu, int depth) {
  if (!CountNode(node)) return false;
  if (menu->Count == MaxEntries) return Fail(node.Mark(), "more than 16 entries in a menu");
  if (node.IsScalar() && node.Scalar() == Key::Divider) return menu->AddCommand(new CommandItem("", "", ""));
  if (!node.IsMap())
    return Fail(node.Mark(), std::string("an entry must be a mapping of fields, or ") + Key::Divider);
  if (IsSubmenu(node)) {
    Menu* submenu = TakeMenu(node, depth + 1);
    return submenu && menu->AddSubmenu(submenu);
  }
  CommandItem* item = TakeItem(node);
  return item && menu->AddCommand(item);
}

Menu* TakeMenu(const YAML::Node& node, int depth) {
  if (depth > MaxMenuDepth) {
    Fail(node.Mark(), "menus nested more than " + std::to_string(MaxMenuDepth) + " deep");
    return nullptr;
  }
  Field fields[] = {{Key::Name},   {Key::Description}, {Key::Password}, {Key::CodedPassword}, {Key::Title},
                    {Key::Column}, {Key::Row},         {Key::Colours},  {Key::Entries}};
  NodeTexts texts;
  std::string title;
  int16_t column = 1, row = 4;
  const DisplaySettingsRecord& s = Settings;
  int16_t colours[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText, s.DefaultMenuBar};
  if (!TakeFields(node, "a menu", fields, 9) || !TakeNodeTexts(fields, &texts) ||
      !TakeTextField(fields[4], MaxNameText, &title) ||
      (fields[5].Given && !TakeNumber16(fields[5], &column)) ||
      (fields[6].Given && !TakeNumber16(fields[6], &row)) ||
      !TakeColours(fields[7], Key::MenuColourKeys, 4, colours))
    return nullptr;
  const Field& entries = fields[8];
  if (entries.Given && !entries.Value.IsSequence()) {
    Fail(entries.Mark, Quoted(Key::Entries) + " must be a list of entries");
    return nullptr;
  }
  Menu* menu =
      NewMenu(texts.Name.c_str(), texts.Info.c_str(), texts.Password.c_str(), title.c_str(), column, row);
  menu->SetColours(colours[0], colours[1], colours[2], colours[3]);
  for (YAML::const_iterator it = entries.Value.begin(); entries.Given && it != entries.Value.end(); ++it) {
    if (!TakeEntry(*it, menu, depth)) {
      delete menu;
      return nullptr;
    }
  }
  return menu;
}

Menu* TakeDocument(const YAML::Node& document) {
  Field fields[] = {{Key::Settings}, {Key::Menu}};
  if (document.IsNull() && document.Mark().is_null()) {
    Fail(YAML::Mark::null_mark(), "the document is empty");
    return nullptr;
  }
  if (!TakeFields(document, "the document", fields, 2) || !TakeSettings(fields[0])) return nullptr;
  if (!fields[1].Given) {
    Fail(document.Mark(), "the document has no " + Quoted(Key::Menu));
    return nullptr;
  }
  return TakeMenu(fields[1].Value, 1);
}

// The starts of the documents of a stream, without building them.
class DocumentStarts : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark& mark) override {
    if (++Count == 2) Second = mark;
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
  int Count = 0;
  YAML::Mark Second;
};

// Whether a line starts with a document marker (--- or ...): without one a
// stream holds one document at most.
bool HoldsMarkers(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    bool marker = text.compare(at, 3, "---") == 0 || text.compare(at, 3, "...") == 0;
    if (marker && (at + 3 == text.size() || strchr(" \t\r\n", text[at + 3]))) return true;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// Whether the stream holds one document. yaml-cpp's own LoadAll never ends
// on a stray ',' (the parser then keeps reporting empty documents that take
// no input), so at most two are looked for, and only where markers are.
bool OneDocument(const std::string& text) {
  if (!HoldsMarkers(text)) return true;
  std::istringstream stream(text);
  YAML::Parser parser(stream);
  DocumentStarts starts;
  for (int i = 0; i < 2 && parser.HandleNextDocument(starts); ++i) {}
  return starts.Count < 2 || Fail(starts.Second, "more than one document");
}

}  // namespace

// yaml-cpp reports a document that is not valid YAML by an exception; it
// ends here.
Menu* MenuYamlImport(const std::string& document, DisplaySettingsRecord* settings, MenuYamlError* error) {
  Error = error;
  *error = {0, 0, ""};
  Nodes = 0;
  Menu* root = nullptr;
  try {   // yaml-cpp throws YAML::Exception, and only that
    if (OneDocument(document)) root = TakeDocument(YAML::Load(document));
  } catch (const YAML::Exception& e) {
    Fail(e.mark, "not valid YAML: " + e.msg);
  }
  if (root) *settings = Settings;
  return root;
}
