// Reading the settings and the menu tree from a YAML document as the
// parser's events come, so that no node tree of the document is built: the
// menu tree is the only large thing made. Every field is checked as it
// comes: known, given once and of its type, every text in code page 437 and
// within its field, every table within its size, every number within what
// the editor sets (or, written !as-is, within what the file holds). The
// first fault refuses the document; nothing is cut or dropped.
//
// libyaml parses; a document it refuses as YAML is read again by yaml-cpp,
// which takes a few documents libyaml does not and words the faults as they
// have always been worded (menu_yaml_parsers.cpp).
#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>
#include "menu/menu_file.h"
#include "menu/menu_window.h"
#include "menu/menu_yaml.h"
#include "menu/menu_yaml_events.h"
#include "platform/cp437.h"

namespace {

namespace Key = MenuYamlKey;

// Entries and command lines of one document in all: more can only come from
// aliases that repeat menus inside themselves.
constexpr long MostNodes = 1000000;

// The length of the UTF-8 sequence at p (1-4), or 0 when the bytes there
// are not one: cut, overlong, a surrogate, beyond U+10FFFF.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
  if (*p < 0x80) return 1;
  size_t length = *p >= 0xC2 && *p <= 0xDF ? 2 : *p >= 0xE0 && *p <= 0xEF ? 3 : *p >= 0xF0 && *p <= 0xF4 ? 4 : 0;
  if (length == 0 || size_t(end - p) < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  bool bad = (*p == 0xE0 && p[1] < 0xA0) || (*p == 0xED && p[1] >= 0xA0) || (*p == 0xF0 && p[1] < 0x90) ||
             (*p == 0xF4 && p[1] >= 0x90);
  return bad ? 0 : length;
}

bool IsUtf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    uint64_t eight = 0;
    if (end - p >= 8 && (memcpy(&eight, p, 8), (eight & 0x8080808080808080u) == 0)) {
      p += 8;   // ASCII, most of a document
      continue;
    }
    size_t length = Utf8Length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

// ---- Events ---------------------------------------------------------------------------

using namespace MenuYamlEvents;

bool IsNull(const Event& e) {
  return e.What == Kind::Scalar && e.Plain &&
         (e.Text.empty() || e.Text == "~" || e.Text == "null" || e.Text == "Null" || e.Text == "NULL");
}

// ---- Faults -----------------------------------------------------------------------------

MenuYamlError* Error;
bool Failed;

bool Fail(Mark at, const std::string& message) {
  if (Failed) return false;
  Failed = true;
  *Error = {at.Line, at.Column, MenuYamlMessageLine(message)};
  return false;
}


std::string Quoted(const char* key) { return std::string("'") + key + "'"; }

// ---- Numbers and texts ------------------------------------------------------------------

int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
  return v < base ? v : -1;
}

// Decimal digits, or hexadecimal ones after 0x, with an optional sign.
bool ParseInteger(std::string_view text, long long* value) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  int base = 10;
  if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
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

bool IsNumber(const Event& e, long long* value) {
  return e.What == Kind::Scalar && (e.Plain || e.AsIs) && ParseInteger(e.Text, value);
}

struct Range {
  long long Low, High;
};
constexpr Range Bits16 = {-32768, 32767};
constexpr Range Colour = {0, 255};   // an attribute byte, as the colour picker sets it

std::string Between(const char* key, Range range) {
  return Quoted(key) + " must be between " + std::to_string(range.Low) + " and " + std::to_string(range.High);
}

// Outside what the file holds, or (unless written !as-is) outside what the
// editor sets; why says where the editor's range comes from.
bool InRange(long long value, bool asIs, Mark at, const char* key, Range editor, Range file, const char* why = "") {
  if (value < file.Low || value > file.High) return Fail(at, Between(key, file));
  if (asIs || (value >= editor.Low && value <= editor.High)) return true;
  return Fail(at, Between(key, editor) + why + " (write !as-is " + std::to_string(value) +
                      " to keep a value the editor cannot set)");
}

bool TakeNumber(const Event& e, Mark at, const char* key, Range editor, Range file, long long* value) {
  if (!IsNumber(e, value)) return Fail(at, Quoted(key) + " must be a number");
  return InRange(*value, e.AsIs, at, key, editor, file);
}

bool TakeNumber16(const Event& e, Mark at, const char* key, Range editor, int16_t* value) {
  long long v = 0;
  if (!TakeNumber(e, at, key, editor, Bits16, &v)) return false;
  *value = int16_t(v);
  return true;
}

// A text in code page 437, at most `most` characters; a line break only
// where the field allows it (a password is coded on one line). What names
// the text in messages.
bool TakeText(const Event& e, Mark at, const std::string& what, size_t most, bool lineBreaks, std::string* text) {
  if (e.What != Kind::Scalar || IsNull(e)) {
    std::string hint = IsNull(e) ? " (\"\" for an empty one)" : "";
    return Fail(at, what + " must be a text" + hint);
  }
  int32_t dropped = 0;   // stays 0 when nothing is dropped
  text->clear();
  Utf8ToCp437(e.Text.data(), e.Text.size(), text, &dropped);
  if (dropped == Utf8Invalid) return Fail(at, what + " holds bytes that are not UTF-8");
  if (dropped) {
    char name[16];
    snprintf(name, sizeof name, "U+%04X", unsigned(dropped));
    return Fail(at, what + " holds " + name + ", which code page 437 does not have");
  }
  if (memchr(text->data(), 0, text->size())) return Fail(at, what + " holds a NUL character");
  if (!lineBreaks && memchr(text->data(), '\n', text->size()))
    return Fail(at, what + " holds a line break, which its line in the menu file cannot");
  if (text->size() > most)
    return Fail(at, what + " is " + std::to_string(text->size()) + " characters long; at most " +
                        std::to_string(most) + " fit");
  return true;
}

// A coded password exactly as the menu file holds it: the length, then one
// number for each character, none of them NUL.
bool TakeCodedPassword(const Event& e, Mark at, std::string* password) {
  std::string line;
  if (!TakeText(e, at, Quoted(Key::CodedPassword), 3 * 32, false, &line)) return false;
  char decoded[32];
  size_t numbers = size_t(std::count(line.begin(), line.end(), ',')) + 1;
  if (DecodeCodedLine(line.c_str(), decoded) != 0 || numbers != strlen(decoded) + 1)
    return Fail(at, Quoted(Key::CodedPassword) + " is not a coded password of at most 31 characters");
  *password = decoded;
  return true;
}

// ---- What is being read: a stack of frames ------------------------------------------

enum class FrameKind : uint8_t { Document, Settings, Colours, Node, Entries, Lines, Skip };

// The fields of a menu or an entry (an entry is a submenu once it has
// 'entries', else a command item), in the order the messages check them.
enum NodeField { FName, FDescription, FPassword, FCoded, FLines, FTitle, FColumn, FRow, FColours, FEntries, NodeFields };
const char* const NodeKeys[NodeFields] = {Key::Name,  Key::Description, Key::Password, Key::CodedPassword,
                                          Key::Lines, Key::Title,       Key::Column,   Key::Row,
                                          Key::Colours, Key::Entries};
enum DocumentField { DSettings, DMenu };
const char* const DocumentKeys[] = {Key::Settings, Key::Menu};
enum SettingsField { SMenus, SDesktop, SFill, SDelay };
const char* const SettingsKeys[] = {Key::NewMenuColours, Key::DesktopColours, Key::FillCharacter, Key::BlankDelay};

struct Frame {
  FrameKind What;
  Mark At;                    // of the mapping or list
  int Field;                  // whose value comes next; -1 while a key comes next
  Mark KeyAt;                 // of that field's key
  uint16_t Given;             // fields given so far, a bit each
  Mark Marks[NodeFields];     // of each field's value (its key's when the value is left empty)
  // Colours: the group's names and values
  const char* Group;
  const char* const* Names;
  int Count;
  int16_t* Values;
  uint8_t ColoursGiven;       // Nodes: which of the four the node gives
  // Nodes
  bool Root, IsMenu, Stranger;   // Stranger: an unknown field met (its place in StrangerAt)
  Mark StrangerAt, LinesKeyAt;
  std::string StrangerName;
  int Depth;                     // as a menu (the root is 1)
  std::string Name, Info, Password, Title;
  long long Column, Row;
  bool ColumnAsIs, RowAsIs;
  int16_t Colours[4];
  std::vector<std::string> Lines;
  std::vector<MenuNode*> Entries;   // made so far, owned here until the menu is
  std::vector<EntryKind> Kinds;
  int Nesting;                      // Skip: open collections
};

std::deque<Frame> Stack;   // frames kept for their room: Top is the count in use
size_t Top;
long Nodes;
int Documents;              // started so far
Menu* Root;
DisplaySettingsRecord Settings;   // the document's, once read
bool SettingsRead;
// Menus made before the settings were read: the colours they did not give
// come from the settings at the end.
std::vector<std::pair<Menu*, uint8_t>> ColoursLater;

Frame& Push(FrameKind what, Mark at) {
  if (Top == Stack.size()) Stack.emplace_back();
  Frame& f = Stack[Top++];
  f.What = what;
  f.At = at;
  f.Field = -1;
  f.Given = 0;
  f.Nesting = 0;
  return f;
}

Frame& Current() { return Stack[Top - 1]; }

void FreeEntries(Frame& f) {
  for (MenuNode* node : f.Entries) delete node;
  f.Entries.clear();
  f.Kinds.clear();
}

void PushNode(Mark at, bool root, int depth) {
  Frame& f = Push(FrameKind::Node, at);
  f.Root = root;
  f.IsMenu = root;
  f.Stranger = false;
  f.Depth = depth;
  f.Name.clear(), f.Info.clear(), f.Password.clear(), f.Title.clear();
  f.Column = 1, f.Row = 4;
  f.ColumnAsIs = f.RowAsIs = false;
  f.ColoursGiven = 0;
  f.Lines.clear();
  FreeEntries(f);
}

void PushColours(const char* group, const char* const* names, int count, int16_t* values, Mark at) {
  Frame& f = Push(FrameKind::Colours, at);
  f.Group = group;
  f.Names = names;
  f.Count = count;
  f.Values = values;
}

// The mapping's name in messages.
std::string MapName(const Frame& f) {
  switch (f.What) {
    case FrameKind::Document: return "the document";
    case FrameKind::Settings: return "the settings";
    case FrameKind::Colours: return Quoted(f.Group);
    default: return f.IsMenu ? "a menu" : "a command item";
  }
}

bool CountNode(Mark at) {
  return ++Nodes <= MostNodes || Fail(at, "more than " + std::to_string(MostNodes) + " entries and command lines in all");
}

// ---- Keys -----------------------------------------------------------------------------------

int FieldOf(const Frame& f, std::string_view key) {
  const char* const* keys = f.What == FrameKind::Document ? DocumentKeys
                            : f.What == FrameKind::Settings ? SettingsKeys
                            : f.What == FrameKind::Colours  ? f.Names
                                                            : NodeKeys;
  int count = f.What == FrameKind::Document ? 2 : f.What == FrameKind::Settings ? 4
              : f.What == FrameKind::Colours                                    ? f.Count
                                                                                : NodeFields;
  for (int i = 0; i < count; ++i) {
    if (key == keys[i]) return i;
  }
  return -1;
}

// A field a menu does not have, met before the entry is known to be one.
bool StrangerFault(const Frame& f) {
  return Fail(f.StrangerAt, "unknown field '" + f.StrangerName + "' in " + MapName(f));
}

// An entry with 'entries' is a submenu: what it holds so far must suit one.
bool Before(Mark a, Mark b) { return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column); }

bool BecomeMenu(Frame& f) {
  f.IsMenu = true;
  if (f.Depth > MaxMenuDepth) return Fail(f.At, "menus nested more than " + std::to_string(MaxMenuDepth) + " deep");
  bool lines = f.Given & (1 << FLines);
  if (f.Stranger && !(lines && Before(f.LinesKeyAt, f.StrangerAt))) return StrangerFault(f);
  return !lines || Fail(f.LinesKeyAt, "unknown field 'lines' in a menu");
}

void TakeKey(Frame& f, const Event& e) {
  std::string_view key = e.What == Kind::Scalar ? e.Text : std::string_view();
  int field = FieldOf(f, key);
  bool entry = f.What == FrameKind::Node && !f.Root;
  if (f.Stranger) {   // the rest is skipped until the entry's kind is known
    if (field == FEntries) {
      BecomeMenu(f);   // fails: a menu has no such field
      return;
    }
    f.Field = NodeFields;
    if (e.What != Kind::Scalar) Push(FrameKind::Skip, e.At).Nesting = 1;
    return;
  }
  if (f.What == FrameKind::Node && f.IsMenu && field == FLines) field = -1;
  if (field < 0 && entry && !f.IsMenu) {
    f.Stranger = true;
    f.StrangerAt = e.At;
    f.StrangerName = std::string(key);
    f.Field = NodeFields;
    if (e.What != Kind::Scalar) Push(FrameKind::Skip, e.At).Nesting = 1;
    return;
  }
  if (field < 0) {
    Fail(e.At, "unknown field '" + std::string(key) + "' in " + MapName(f));
    return;
  }
  if (f.Given & (1 << field)) {
    Fail(e.At, "'" + std::string(key) + "' is given twice");
    return;
  }
  if (f.What == FrameKind::Node && field == FLines) f.LinesKeyAt = e.At;
  if (f.What == FrameKind::Node && field == FEntries && entry && !BecomeMenu(f)) return;
  f.Given |= uint16_t(1 << field);
  f.Field = field;
  f.KeyAt = e.At;
}

// ---- Values ---------------------------------------------------------------------------------

bool IsStart(const Event& e) { return e.What == Kind::MapStart || e.What == Kind::ListStart; }

// A value that opens a mapping of fields, or fails.
bool OpensMap(const Event& e, Mark at, const std::string& what) {
  return e.What == Kind::MapStart || Fail(at, what + " must be a mapping of fields");
}

void TakeDocumentValue(int field, const Event& e, Mark at) {
  if (field == DSettings) {
    if (OpensMap(e, at, "the settings")) Push(FrameKind::Settings, e.At);
    return;
  }
  if (OpensMap(e, at, "a menu")) PushNode(e.At, true, 1);
}

// A number, or a text of one character.
bool TakeFillCharacter(const Event& e, Mark at) {
  long long number = 0;
  if (IsNumber(e, &number)) {
    if (!InRange(number, e.AsIs, at, Key::FillCharacter, Colour, Bits16)) return false;
    Settings.FillChar = int16_t(number);
    return true;
  }
  std::string text;
  if (!TakeText(e, at, Quoted(Key::FillCharacter), 1, false, &text)) return false;
  if (text.size() != 1) return Fail(at, Quoted(Key::FillCharacter) + " must be one character or a number");
  Settings.FillChar = int16_t(uint8_t(text[0]));
  return true;
}

// The colours of the settings, as the menu file orders them.
int16_t* const MenuDefaults[] = {&Settings.DefaultMenuLines, &Settings.DefaultMenuTitle, &Settings.DefaultMenuText,
                                 &Settings.DefaultMenuBar};
int16_t* const DesktopColours[] = {&Settings.DesktopLines, &Settings.DesktopText, &Settings.DesktopFill,
                                   &Settings.DesktopInput, &Settings.HelpColour};
int16_t SettingsColours[9];

void TakeSettingsValue(int field, const Event& e, Mark at) {
  long long delay = 0;
  switch (field) {
    case SMenus:
    case SDesktop:
      if (OpensMap(e, at, Quoted(SettingsKeys[field])))
        PushColours(SettingsKeys[field], field == SMenus ? Key::MenuColourKeys : Key::DesktopColourKeys,
                    field == SMenus ? 4 : 5, SettingsColours + (field == SMenus ? 0 : 4), e.At);
      return;
    case SFill:
      TakeFillCharacter(e, at);
      return;
    default:
      // The editor sets 0 to 2147483647 seconds; the file holds 32 bits unsigned.
      if (TakeNumber(e, at, Key::BlankDelay, {0, 2147483647}, {0, 4294967295LL}, &delay))
        Settings.BlankDelay = int32_t(uint32_t(delay));
  }
}

void TakeNodeValue(Frame& f, int field, const Event& e, Mark at) {
  long long number = 0;
  switch (field) {
    case FName: TakeText(e, at, Quoted(Key::Name), MaxNameText, false, &f.Name); return;
    case FDescription: TakeText(e, at, Quoted(Key::Description), MaxInfoText, false, &f.Info); return;
    case FTitle: TakeText(e, at, Quoted(Key::Title), MaxNameText, false, &f.Title); return;
    case FPassword:
    case FCoded:
      if ((f.Given & (1 << FPassword)) && (f.Given & (1 << FCoded))) {
        Fail(field == FCoded ? at : f.Marks[FCoded],
             Quoted(Key::Password) + " and " + Quoted(Key::CodedPassword) + " are both given");
        return;
      }
      if (field == FCoded)
        TakeCodedPassword(e, at, &f.Password);
      else
        TakeText(e, at, Quoted(Key::Password), MaxNameText, true, &f.Password);
      return;
    case FColumn:
    case FRow:
      // Checked against the window's size once the menu is whole.
      if (!TakeNumber(e, at, NodeKeys[field], Bits16, Bits16, &number)) return;
      (field == FColumn ? f.Column : f.Row) = number;
      (field == FColumn ? f.ColumnAsIs : f.RowAsIs) = e.AsIs;
      return;
    case FColours:
      if (OpensMap(e, at, Quoted(Key::Colours))) PushColours(Key::Colours, Key::MenuColourKeys, 4, f.Colours, e.At);
      return;
    case FEntries:
    case FLines:
      if (e.What == Kind::ListStart)
        Push(field == FEntries ? FrameKind::Entries : FrameKind::Lines, e.At);
      else
        Fail(at, Quoted(NodeKeys[field]) + " must be a list of " + (field == FEntries ? "entries" : "command lines"));
      return;
  }
}

void TakeValue(Frame& f, const Event& e) {
  int field = f.Field;
  f.Field = -1;
  if (field == NodeFields) {   // skipped
    if (IsStart(e)) Push(FrameKind::Skip, e.At).Nesting = 1;
    return;
  }
  Mark at = IsNull(e) ? f.KeyAt : e.At;
  f.Marks[field] = at;
  if (f.What == FrameKind::Document) return TakeDocumentValue(field, e, at);
  if (f.What == FrameKind::Settings) return TakeSettingsValue(field, e, at);
  if (f.What == FrameKind::Colours) {
    TakeNumber16(e, at, f.Names[field], Colour, &f.Values[field]);
    return;
  }
  TakeNodeValue(f, field, e, at);
}

// ---- Ends of mappings: records made -------------------------------------------------------

// Where the editor keeps a window: its frame and shadow between the title
// bar and the message line.
bool OnScreen(const Frame& f, Menu* menu) {
  long long right = 77 - WindowWidth(menu), bottom = 20 - menu->Count;
  return InRange(f.Column, f.ColumnAsIs, f.Marks[FColumn], Key::Column, {1, right}, Bits16,
                 " for the menu's window and its shadow to fit in columns 1-80") &&
         InRange(f.Row, f.RowAsIs, f.Marks[FRow], Key::Row, {4, bottom}, Bits16,
                 " for the menu's window and its shadow to fit in rows 4-24");
}

void AddEntry(MenuNode* node, EntryKind kind) {
  Frame& list = Stack[Top - 2];   // the menu whose entries these are
  list.Entries.push_back(node);
  list.Kinds.push_back(kind);
}

// The colours a menu does not give are the settings' (put in at the end
// when the settings come after the menus).
void DefaultColours(int16_t* colours, uint8_t given) {
  const DisplaySettingsRecord& s = Settings;
  const int16_t defaults[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText, s.DefaultMenuBar};
  for (int i = 0; i < 4; ++i) {
    if (!(given & (1 << i))) colours[i] = defaults[i];
  }
}

void FinishMenu(Frame& f) {
  Menu* menu = NewMenu(f.Name.c_str(), f.Info.c_str(), f.Password.c_str(), f.Title.c_str(), int16_t(f.Column),
                       int16_t(f.Row));
  menu->ReserveEntries(int16_t(f.Entries.size()));
  for (size_t i = 0; i < f.Entries.size(); ++i) {
    if (f.Kinds[i] == KindMenu)
      menu->AddSubmenu(static_cast<Menu*>(f.Entries[i]));
    else
      menu->AddCommand(static_cast<CommandItem*>(f.Entries[i]));
  }
  f.Entries.clear();
  f.Kinds.clear();
  DefaultColours(f.Colours, f.ColoursGiven);
  menu->SetColours(f.Colours[0], f.Colours[1], f.Colours[2], f.Colours[3]);
  if (!OnScreen(f, menu)) {
    delete menu;
    return;
  }
  if (!SettingsRead && f.ColoursGiven != 15) ColoursLater.push_back({menu, f.ColoursGiven});
  if (f.Root)
    Root = menu;
  else
    AddEntry(menu, KindMenu);
}

void FinishItem(Frame& f) {
  if (f.Stranger) {
    StrangerFault(f);
    return;
  }
  for (int field : {FTitle, FColumn, FRow, FColours}) {
    if (f.Given & (1 << field)) {
      Fail(f.Marks[field], Quoted(NodeKeys[field]) + " is a field of submenus: an entry with " +
                               Quoted(Key::Entries) + " is one");
      return;
    }
  }
  const char* lines[MaxLines];
  for (size_t i = 0; i < f.Lines.size(); ++i) lines[i] = f.Lines[i].c_str();
  AddEntry(NewCommandItem(f.Name.c_str(), f.Info.c_str(), f.Password.c_str(), lines, int16_t(f.Lines.size())),
           KindCommand);
}

void FinishSettings() {
  for (int i = 0; i < 4; ++i) *MenuDefaults[i] = SettingsColours[i];
  for (int i = 0; i < 5; ++i) *DesktopColours[i] = SettingsColours[4 + i];
  SettingsRead = true;
}

void EndMap(Frame& f) {
  if (f.What == FrameKind::Node) return f.IsMenu ? FinishMenu(f) : FinishItem(f);
  if (f.What == FrameKind::Colours && f.Group == Key::Colours) Current().ColoursGiven = uint8_t(f.Given);
  if (f.What == FrameKind::Settings) return FinishSettings();
  if (f.What == FrameKind::Document && !(f.Given & (1 << DMenu)))
    Fail(f.At, "the document has no " + Quoted(Key::Menu));
}

// ---- Lists -----------------------------------------------------------------------------------

void TakeEntry(const Event& e) {
  Frame& menu = Stack[Top - 2];
  if (!CountNode(e.At)) return;
  if (menu.Entries.size() == size_t(MaxEntries)) {
    Fail(e.At, "more than 16 entries in a menu");
    return;
  }
  if (e.What == Kind::Scalar && e.Text == Key::Divider) return AddEntry(new CommandItem("", "", ""), KindCommand);
  if (e.What != Kind::MapStart) {
    Fail(e.At, std::string("an entry must be a mapping of fields, or ") + Key::Divider);
    return;
  }
  PushNode(e.At, false, menu.Depth + 1);
}

void TakeLine(const Event& e) {
  Frame& item = Stack[Top - 2];
  std::string line;
  if (!CountNode(e.At) || !TakeText(e, e.At, "a command line", MaxCommandText, false, &line)) return;
  if (item.Lines.size() == size_t(MaxLines)) {
    Fail(e.At, "more than 100 command lines");
    return;
  }
  item.Lines.push_back(std::move(line));
}

// ---- One event --------------------------------------------------------------------------------

void Handle(const Event& e) {
  if (Failed) return;
  if (Top == 0) {
    if (e.What == Kind::MapStart)
      Push(FrameKind::Document, e.At);
    else
      Fail(e.At, "the document must be a mapping of fields");
    return;
  }
  Frame& f = Current();
  bool end = e.What == Kind::MapEnd || e.What == Kind::ListEnd;
  if (f.What == FrameKind::Skip) {
    f.Nesting += IsStart(e) ? 1 : end ? -1 : 0;
    if (f.Nesting == 0) --Top;
    return;
  }
  if (end) {
    --Top;
    if (e.What == Kind::MapEnd) EndMap(f);
    return;
  }
  if (f.What == FrameKind::Entries) return TakeEntry(e);
  if (f.What == FrameKind::Lines) return TakeLine(e);
  if (f.Field < 0) return TakeKey(f, e);
  TakeValue(f, e);
}

// ---- Anchors and aliases ----------------------------------------------------------------------

// The events of each anchored node as the parser gave them (aliases in it
// unexpanded); an alias replays them. An alias inside the node it names
// (a menu that holds itself) replays what is there so far, again and again,
// until the nesting limit stops it.
struct Stored {
  Kind What;
  Mark At;
  bool Plain, AsIs;
  long Anchor;
  std::string Text;
};
struct Recording {
  std::vector<Stored> Events;
  int Open;   // collections not yet ended; 0 once the node is whole
};
std::unordered_map<long, Recording> Recordings;
std::vector<long> OpenAnchors;   // whose nodes are still being recorded

void Record(const Event& e) {
  if (OpenAnchors.empty() && (e.Anchor == 0 || e.What == Kind::Alias)) return;
  Stored stored = {e.What, e.At, e.Plain, e.AsIs, e.What == Kind::Alias ? e.Anchor : 0, std::string(e.Text)};
  for (size_t i = 0; i < OpenAnchors.size();) {
    auto& r = Recordings[OpenAnchors[i]];
    r.Events.push_back(stored);
    r.Open += IsStart(e) ? 1 : (e.What == Kind::MapEnd || e.What == Kind::ListEnd) ? -1 : 0;
    if (r.Open == 0)
      OpenAnchors.erase(OpenAnchors.begin() + long(i));
    else
      ++i;
  }
  if (e.Anchor == 0 || e.What == Kind::Alias) return;
  Recordings[e.Anchor] = {{stored}, IsStart(e) ? 1 : 0};
  if (IsStart(e)) OpenAnchors.push_back(e.Anchor);
}

void Expand(const Event& e, int replays);

void Replay(long anchor, Mark at, int replays) {
  auto found = Recordings.find(anchor);
  if (found == Recordings.end()) {
    Fail(at, "an alias names no anchor before it");
    return;
  }
  const std::vector<Stored>& events = found->second.Events;
  for (size_t i = 0; i < events.size() && !Failed; ++i) {
    const Stored& s = events[i];
    Expand({s.What, s.At, s.Plain, s.AsIs, s.Anchor, s.Text}, replays + 1);
  }
}

void Expand(const Event& e, int replays) {
  if (Failed) return;
  if (e.What != Kind::Alias) return Handle(e);
  // Every replay inside another goes a level deeper into the document, which
  // the fields allow only through menus in menus.
  if (replays > 4 * MaxMenuDepth) {
    Fail(e.At, "aliases nested more than " + std::to_string(4 * MaxMenuDepth) + " deep");
    return;
  }
  Replay(e.Anchor, e.At, replays);
}


void Begin(MenuYamlError* error) {
  Error = error;
  *error = {0, 0, ""};
  Failed = false;
  for (size_t i = 0; i < Top; ++i) FreeEntries(Stack[i]);
  Top = 0;
  Nodes = 0;
  Documents = 0;
  delete Root;
  Root = nullptr;
  Settings = DefaultDisplaySettings;
  for (int i = 0; i < 4; ++i) SettingsColours[i] = *MenuDefaults[i];
  for (int i = 0; i < 5; ++i) SettingsColours[4 + i] = *DesktopColours[i];
  SettingsRead = false;
  Recordings.clear();
  OpenAnchors.clear();
  ColoursLater.clear();
}

// The document's tree, or nullptr when it was refused.
Menu* Finish() {
  if (!Failed && !Root) Fail({}, "the document is empty");
  for (size_t i = 0; !Failed && SettingsRead && i < ColoursLater.size(); ++i) {
    Menu* menu = ColoursLater[i].first;
    int16_t colours[4] = {menu->LinesColour, menu->TitleColour, menu->TextColour, menu->BarColour};
    DefaultColours(colours, ColoursLater[i].second);
    menu->SetColours(colours[0], colours[1], colours[2], colours[3]);
  }
  ColoursLater.clear();
  for (size_t i = 0; i < Top; ++i) FreeEntries(Stack[i]);
  Top = 0;
  Recordings.clear();
  Menu* root = Failed ? nullptr : Root;
  if (Failed) delete Root;
  Root = nullptr;
  return root;
}

}  // namespace

void MenuYamlEvents::DocumentStarts(Mark at) {
  if (++Documents == 2) FailAsYaml(at, "more than one document");
}

void MenuYamlEvents::Feed(const Event& e) {
  if (Failed || Documents != 1) return;
  Record(e);
  Expand(e, 0);
}

void MenuYamlEvents::FailAsYaml(Mark at, const std::string& message) {
  Failed = false;
  Fail(at, message);
}

std::string MenuYamlMessageLine(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  std::string out;
  while (p < end) {
    size_t length = Utf8Length(p, end);
    bool c1 = length == 2 && p[0] == 0xC2 && p[1] < 0xA0;   // U+0080-U+009F
    if (length > 0 && !c1 && *p >= 0x20 && *p != 0x7F) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
      continue;
    }
    // A control character (C1 ones too) or a byte that is not UTF-8.
    unsigned value = c1 ? p[1] : *p;
    out += "\\x";
    out += hex[value >> 4];
    out += hex[value & 15];
    p += c1 ? 2 : 1;
  }
  return out;
}

// A document that is not UTF-8 throughout goes to yaml-cpp alone: libyaml
// refuses it anyway, and places in libyaml's count of characters become
// bytes only in UTF-8.
Menu* MenuYamlImport(const std::string& document, DisplaySettingsRecord* settings, MenuYamlError* error) {
  Begin(error);
  if (!IsUtf8(document) || !ReadWithLibyaml(document)) {
    Begin(error);
    ReadWithYamlCpp(document);
  }
  Menu* root = Finish();
  if (root) *settings = Settings;
  return root;
}
