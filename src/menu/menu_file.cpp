// Reading and writing the menu file: the settings header and the menu tree.
// A truncated or malformed file stops the reader, which keeps the tree read
// so far and raises the damage flag; the reader notes where, and where it
// first cut a text or dropped an entry or line.
#include "menu/menu_file.h"
#include <cstring>
#include "menu/text_lines.h"
#include "shell/globals.h"

namespace {

// The record of the reading under way: the caller's, or OwnReading.
MenuFileReading OwnReading;
MenuFileReading* Reading = &OwnReading;
char LineBuffer[100];
char HeaderLine1[80], HeaderLine2[80];   // read, never compared
char PassBuffer[32];
size_t PassLength;
// The texts of the record being read, in place in the block the file is
// read through: HoldLines keeps them there while the record is read.
SizedText NameText, InfoText, TitleText;

const char* const FirstHeader = "QUINMOX MENU FILE";
const char* const SecondHeader = "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!";

// ---- Reading ----------------------------------------------------------------

void Damage(int line, const char* what) {
  Reading->Damaged = true;
  Reading->Damage = {line, what};
}

void NoteLoss(int line, const char* what) {
  if (!Reading->FirstLoss.Line) Reading->FirstLoss = {line, what};
}

bool Damaged() { return Reading->Damaged; }

void Begin(MenuFileReading* reading) { Reading = reading ? reading : &OwnReading; }

// Why a line is not whole.
const char* LineFault(const TextLine& line, int most) {
  if (line.Length < 0) return "the file ends before the menu does";
  if (line.EndsInLf) return "a NUL byte in a line";
  if (line.Length < most) return "the last line has no line end";
  return "a line longer than 97 characters";
}

// The current line, in place in the block the file is read through.
char* Line = LineBuffer;
size_t LineLength;

// The next whole line, its CR LF removed: a line that ends in LF within 99
// bytes and holds no NUL byte. Once the file is damaged nothing more is read.
bool NextLine() {
  if (Damaged()) return false;
  TextLine line;
  char* text = NextWholeLine(sizeof LineBuffer - 1, &LineLength, &line);
  ++Reading->LineNumber;
  if (text) {
    Line = text;
    return true;
  }
  Damage(Reading->LineNumber, LineFault(line, sizeof LineBuffer - 1));
  return false;
}

// The most a record's kept lines take: an entry's kind line, an item's four
// field lines and its 100 command lines (a menu's head is shorter), each at
// most 99 bytes with its line end. Held at the record's start, it leaves the
// 99 bytes a line is looked for in even for the last line, so no refill
// moves the block within the record.
constexpr size_t EntryRecordMost = (1 + 4 + MaxLines) * (sizeof LineBuffer - 1);

// A text line, cut to `most` characters where it lies; the field keeps its
// value when the line cannot be read.
bool ReadText(SizedText* field, size_t most) {
  if (!NextLine()) return false;
  if (LineLength > most) {
    NoteLoss(Reading->LineNumber, most > MaxNameText ? "a description longer than 81 characters"
                                                     : "a text longer than 31 characters");
    LineLength = most;
  }
  *field = {Line, LineLength};
  return true;
}

// A header line. It is never compared, so any bytes up to its LF are
// accepted, NUL bytes too; only a line cut by the end of the file or longer
// than a text line is damage.
bool ReadHeader(char* field, size_t size) {
  if (Damaged()) return false;
  TextLine line = NextTextLine(sizeof LineBuffer - 1);
  ++Reading->LineNumber;
  if (!line.EndsInLf) {
    Damage(Reading->LineNumber, LineFault(line, sizeof LineBuffer - 1));
    return false;
  }
  memcpy(LineBuffer, line.Text, size_t(line.Length));
  LineBuffer[line.Length] = 0;
  CutTail(LineBuffer, 2);
  size_t kept = strnlen(LineBuffer, size - 1);
  memcpy(field, LineBuffer, kept);
  field[kept] = 0;
  return true;
}

// Most passwords are empty: "00".
bool ReadPassword() {
  if (!NextLine()) return false;
  PassLength = 0;
  if (LineLength == 2 && Line[0] == '0' && Line[1] == '0') {
    PassBuffer[0] = 0;
    return true;
  }
  if (DecodeCodedLine(Line, PassBuffer) == 0) {
    PassLength = strlen(PassBuffer);
    return true;
  }
  memset(PassBuffer, 0, sizeof PassBuffer);
  Damage(Reading->LineNumber, "a coded password that is not valid");
  return false;
}

// A number line as the decimal conversion reads it: leading white space, an
// optional sign, digits up to the first other character (wrapping modulo
// 2^32). A line without digits is damage (it would read as 0).
bool ReadNumber(int32_t* value) {
  if (!NextLine()) return false;
  unsigned first = unsigned(Line[0] - '0');   // most numbers are a digit
  if (LineLength == 1 && first < 10) {
    *value = int32_t(first);
    return true;
  }
  const char* p = Line;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  bool digits = *p >= '0' && *p <= '9';
  uint32_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + uint32_t(*p - '0');
  if (!digits) {
    Damage(Reading->LineNumber, "a number line without a number");
    return false;
  }
  *value = int32_t(negative ? 0u - v : v);
  return true;
}

LenientNumberWatcher LenientWatcher;

// The number line just read beside the writer's text of the value taken.
void CheckNumberLine(long long taken) {
  if (!LenientWatcher) return;
  char text[24];
  size_t length = size_t(snprintf(text, sizeof text, "%lld", taken));
  if (length != LineLength || memcmp(text, Line, length) != 0)
    LenientWatcher(Reading->LineNumber, Line, LineLength, taken);
}

// The 16-bit fields take the low 16 bits of the number.
bool ReadNumber16(int16_t* value) {
  int32_t v = 0;
  if (!ReadNumber(&v)) return false;
  *value = int16_t(uint16_t(uint32_t(v)));
  CheckNumberLine(*value);
  return true;
}

// A count of entries or lines, all 32 bits.
bool ReadCount(int32_t* value) {
  if (!ReadNumber(value)) return false;
  CheckNumberLine(*value);
  return true;
}

// The fields of a menu record up to its entry count. Fields that cannot be
// read keep the values of a new empty root menu.
struct MenuHead {
  int16_t Column, Row, Lines, Title, Text, Bar;
  int32_t Count;
};

bool ReadMenuHead(MenuHead* head) {
  NameText = {"", 0};
  InfoText = {"", 0};
  TitleText = {"", 0};
  PassBuffer[0] = 0;
  PassLength = 0;
  *head = {1, 4, DisplaySettings.DefaultMenuLines, DisplaySettings.DefaultMenuTitle,
           DisplaySettings.DefaultMenuText, DisplaySettings.DefaultMenuBar, 0};
  return ReadText(&NameText, MaxNameText) && ReadText(&InfoText, MaxInfoText) && ReadPassword() &&
         ReadText(&TitleText, MaxNameText) && ReadNumber16(&head->Column) &&
         ReadNumber16(&head->Row) && ReadNumber16(&head->Lines) &&
         ReadNumber16(&head->Title) && ReadNumber16(&head->Text) &&
         ReadNumber16(&head->Bar) && ReadCount(&head->Count);
}

// The texts of the record read last.
NodeTexts RecordTexts() { return {NameText, InfoText, {PassBuffer, PassLength}}; }

Menu* NewMenuFromHead(const MenuHead& head) {
  Menu* menu = NewMenu(RecordTexts(), TitleText, head.Column, head.Row);
  menu->SetColours(head.Lines, head.Title, head.Text, head.Bar);
  if (head.Count > 0) menu->ReserveEntries(int16_t(head.Count < MaxEntries ? head.Count : MaxEntries));
  return menu;
}

// An item's lines as they lie in the block; the item is made in one piece
// from them.
SizedText CommandLinesRead[MaxLines];

// A command item record after its kind line; nullptr when it is incomplete.
// An item with more than 100 lines is made from its first 100 before the
// rest are read (and dropped): the room held for a record ends with the
// 100th, and looking for the 101st may move the block on.
CommandItem* ReadCommandItem() {
  int32_t lines = 0;
  if (!ReadText(&NameText, MaxNameText) || !ReadText(&InfoText, MaxInfoText) || !ReadPassword() ||
      !ReadCount(&lines))
    return nullptr;
  if (lines < 0) {
    Damage(Reading->LineNumber, "a negative line count");
    return nullptr;
  }
  int16_t kept = 0;
  CommandItem* item = nullptr;
  for (int32_t i = 0; i < lines; ++i) {
    if (kept == MaxLines && !item) item = NewCommandItem(RecordTexts(), CommandLinesRead, kept);
    if (!NextLine()) {
      delete item;
      return nullptr;
    }
    if (kept < MaxLines) {
      CommandLinesRead[kept++] = {Line, LineLength};
      continue;
    }
    NoteLoss(Reading->LineNumber, "more than 100 command lines");
  }
  return item ? item : NewCommandItem(RecordTexts(), CommandLinesRead, kept);
}

Menu* ReadMenuRecord(int depth);

// One entry record into the menu; an entry beyond the 16th is read and
// dropped, an incomplete one is not added.
void ReadEntry(Menu* menu, int depth) {
  HoldLines(EntryRecordMost);
  int16_t kind = 0;
  if (!ReadNumber16(&kind)) return;
  int kindLine = Reading->LineNumber;
  MenuNode* dropped = nullptr;
  if (kind == KindMenu) {
    Menu* submenu = ReadMenuRecord(depth + 1);
    if (submenu && !menu->AddSubmenu(submenu)) dropped = submenu;
  } else {
    CommandItem* item = ReadCommandItem();
    if (item && !menu->AddCommand(item)) dropped = item;
  }
  if (!dropped) return;
  NoteLoss(kindLine, "more than 16 entries in a menu");
  delete dropped;
}

// A menu record with its entries. A submenu is kept once its own fields are
// whole, holding the entries completed before any damage; the root is always
// returned.
Menu* ReadMenuRecord(int depth) {
  if (depth > MaxMenuDepth) {
    Damage(Reading->LineNumber + 1, "menus nested more than 200 deep");
    return nullptr;
  }
  HoldLines(EntryRecordMost);
  MenuHead head;
  bool whole = ReadMenuHead(&head);
  if (!whole && depth > 1) return nullptr;
  Menu* menu = NewMenuFromHead(head);
  if (whole && head.Count < 0) Damage(Reading->LineNumber, "a negative entry count");
  for (int32_t i = 0; i < head.Count && !Damaged(); ++i) ReadEntry(menu, depth);
  return menu;
}

// Fields the file does not hold (a damaged file) keep their defaults.
void ReadSettingsLines() {
  memset(HeaderLine1, 0, sizeof HeaderLine1);
  memset(HeaderLine2, 0, sizeof HeaderLine2);
  DisplaySettings = DefaultDisplaySettings;
  DisplaySettingsRecord& s = DisplaySettings;
  int16_t* const fields[] = {&s.DefaultMenuLines, &s.DefaultMenuTitle, &s.DefaultMenuText,
                             &s.DefaultMenuBar,   &s.DesktopLines,     &s.DesktopText,
                             &s.DesktopFill,      &s.DesktopInput,     &s.HelpColour,
                             &s.FillChar};
  if (!ReadHeader(HeaderLine1, sizeof HeaderLine1) ||
      !ReadHeader(HeaderLine2, sizeof HeaderLine2))
    return;
  for (int16_t* field : fields) {
    if (!ReadNumber16(field)) return;
  }
  int32_t delay = 0;
  if (!ReadNumber(&delay)) return;
  s.BlankDelay = delay;
  CheckNumberLine(uint32_t(delay));   // written unsigned
}

// ---- Writing ----------------------------------------------------------------

// The writer builds its lines in the block of text_lines (BeginOutput).

// A text as the reader takes it back: at most max bytes, and never past a
// LF, which would end the line early.
char* TextAt(char* at, const char* text, size_t max) { return TextLineAt(at, text ? text : "", max); }

// Two hex digits for the length and three for each byte coded.
char* CodedAt(char* at, const char* text) { return LineEndAt(EncodeCodedText(text, at)); }

// The room a record's fields take before its lines or entries; a record
// with all its lines is far smaller than the block.
constexpr size_t NodeFieldsMost = 2 * (MaxNameText + 2) + MaxInfoText + 2 + MaxCodedLine + 2;
constexpr size_t MenuFieldsMost = NodeFieldsMost + 7 * NumberLineMost;

// The item's kind line, then its record.
void PutCommandItem(int16_t kind, const CommandItem* item) {
  char* at = LinesRoom(2 * NumberLineMost + NodeFieldsMost + item->LineCount * (MaxCommandText + 2));
  at = NumberLineAt(at, kind);
  at = TextAt(at, item->Name, MaxNameText);
  at = TextAt(at, item->Info, MaxInfoText);
  at = CodedAt(at, item->Password);
  at = NumberLineAt(at, item->LineCount);
  for (int16_t i = 0; i < item->LineCount; ++i) at = TextAt(at, item->Lines[i], MaxCommandText);
  LinesBuilt(at);
}

// False when the tree is nested deeper than the reader takes.
bool PutMenuRecord(const Menu* menu, int depth) {
  if (depth > MaxMenuDepth) return false;
  char* at = LinesRoom(MenuFieldsMost);
  at = TextAt(at, menu->Name, MaxNameText);
  at = TextAt(at, menu->Info, MaxInfoText);
  at = CodedAt(at, menu->Password);
  at = TextAt(at, menu->Title, MaxNameText);
  const int16_t numbers[] = {menu->Column,      menu->Row,        menu->LinesColour,
                             menu->TitleColour, menu->TextColour, menu->BarColour,
                             menu->Count};
  for (int16_t n : numbers) at = NumberLineAt(at, n);
  LinesBuilt(at);
  for (int16_t i = 0; i < menu->Count; ++i) {
    if (menu->Kinds[i] != KindMenu) {
      PutCommandItem(menu->Kinds[i], static_cast<const CommandItem*>(menu->Entries[i]));
      continue;
    }
    PutNumberLine(KindMenu);
    if (!PutMenuRecord(static_cast<const Menu*>(menu->Entries[i]), depth + 1)) return false;
  }
  return true;
}

// White space and DOS end-of-file marks (Ctrl-Z, added by some copy tools)
// may follow the root record, as when an editor ends the file in a newline;
// other bytes mean the counts did not match.
void ReadFileEnd() {
  int c;
  while ((c = NextTextByte()) == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A) {}
  if (c != EOF) Damage(Reading->LineNumber + 1, "more lines than the menu's counts give");
}

// The header and settings lines into the output block.
void PutSettingsLines() {
  PutLine(FirstHeader, strlen(FirstHeader));
  PutLine(SecondHeader, strlen(SecondHeader));
  const DisplaySettingsRecord& s = DisplaySettings;
  const int16_t fields[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText,
                            s.DefaultMenuBar,   s.DesktopLines,     s.DesktopText,
                            s.DesktopFill,      s.DesktopInput,     s.HelpColour,
                            s.FillChar};
  for (int16_t field : fields) PutNumberLine(field);
  PutNumberLine(long(uint32_t(s.BlankDelay)));
}

}  // namespace

void WatchLenientNumbers(LenientNumberWatcher watcher) { LenientWatcher = watcher; }

void ReadSettings(FILE* file, MenuFileReading* reading) {
  Begin(reading);
  *Reading = MenuFileReading();
  BeginLines(file);
  ReadSettingsLines();
  EndLines();
}

int WriteSettings(FILE* file) {
  BeginOutput(file);
  PutSettingsLines();
  return EndOutput();
}

// A big file's tree (about twice its size) is carved from large blocks.
Menu* ReadMenu(FILE* file, MenuFileReading* reading) {
  Begin(reading);
  DosFileStamp stamp;
  if (DosStampOfFile(file, &stamp) == 0) ExpectLargeTree(2 * stamp.Size);
  BeginLines(file);
  Menu* root = ReadMenuRecord(1);
  if (!Damaged()) ReadFileEnd();
  EndLines();
  return root;
}

// A tree too deep is refused after what was written of it, as it went out.
int WriteMenu(const Menu* menu, FILE* file) {
  if (!menu) return -1;
  BeginOutput(file);
  bool whole = PutMenuRecord(menu, 1);
  return EndOutput() == 0 && whole ? 0 : -1;
}

// Settings and tree in one stream of blocks: a small file goes out in one
// write.
int WriteMenuFile(const Menu* menu, FILE* file) {
  if (!menu) return -1;
  BeginOutput(file);
  PutSettingsLines();
  bool whole = PutMenuRecord(menu, 1);
  return EndOutput() == 0 && whole ? 0 : -1;
}

void BackupFileName(const char* menuFileName, char* out) {
  size_t length = strnlen(menuFileName, 12);
  const char* stop = static_cast<const char*>(memchr(menuFileName, '.', length));
  if (stop) length = size_t(stop - menuFileName);
  memcpy(out, menuFileName, length);
  memcpy(out + length, ".BAK", 5);
}
