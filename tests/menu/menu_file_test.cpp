// The menu file on host files: line primitives, the coded field, the exact
// layout, round trips, number conversion, and damaged files of every kind.
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "menu/menu_file.h"
#include "menu/text_lines.h"
#include "shell/globals.h"
#include "support/faulty_files.h"
#include "support/saved_menu.h"

namespace {

// ---- Helpers ------------------------------------------------------------------

std::string Join(const std::vector<std::string>& lines) {
  // Ends every line, the last one included, with CR LF, the line end the writer produces.
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File FileOf(const std::string& bytes) {
  File f(tmpfile());
  fwrite(bytes.data(), 1, bytes.size(), f.get());
  // The stream was just written to, so it must be repositioned before it is read; rewinding also
  // puts the reader at the first byte.
  rewind(f.get());
  return f;
}

// A whole file read as the loader reads it.
struct Loaded {
  std::unique_ptr<Menu> Root;
  bool Damaged;
  DisplaySettingsRecord Settings;
  MenuFileNote Damage, Loss;
};

Loaded Load(const std::string& bytes) {
  File f = FileOf(bytes);
  MenuFileReading reading;
  ReadSettings(f.get(), &reading);
  Loaded out;
  out.Root.reset(ReadMenu(f.get(), &reading));
  out.Damaged = reading.Damaged;
  out.Damage = reading.Damage;
  out.Loss = reading.FirstLoss;
  out.Settings = DisplaySettings;
  DisplaySettings = DefaultDisplaySettings;
  return out;
}

std::string Escaped(const char* s) {
  std::string out;
  // A null pointer gives an empty text, so in a description a title never set and an empty title
  // look alike. The backslash is escaped as well, otherwise a real backslash could be mistaken for
  // an escape.
  for (; s && *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Everything of a tree that the file holds, one line per node.
void Describe(const Menu* m, int depth, std::string* out) {
  std::string pad(size_t(depth) * 2, ' ');
  *out += pad + "menu [" + Escaped(m->Name) + "] [" + Escaped(m->Info) + "] pw[" +
          Escaped(m->Password) + "] title[" + Escaped(m->Title) + "] " +
          std::to_string(m->Column) + "," + std::to_string(m->Row) + " colours " +
          std::to_string(m->LinesColour) + "," + std::to_string(m->TitleColour) + "," +
          std::to_string(m->TextColour) + "," + std::to_string(m->BarColour) + " count " +
          std::to_string(m->Count) + "\n";
  // Goes down the tree in slot order and checks on the way that each submenu points back to the
  // menu holding it, which comparing two descriptions alone would not show.
  for (int i = 0; i < m->Count; ++i) {
    if (m->Kinds[i] == KindMenu) {
      const Menu* sub = static_cast<const Menu*>(m->Entries[i]);
      EXPECT_EQ(sub->GetParent(), m);
      Describe(sub, depth + 1, out);
      continue;
    }
    // Kinds decides the cast: whatever is not KindMenu is treated as a CommandItem, the same split
    // the reader makes.
    const CommandItem* item = static_cast<const CommandItem*>(m->Entries[i]);
    *out += pad + "  item kind " + std::to_string(m->Kinds[i]) + " [" + Escaped(item->Name) +
            "] [" + Escaped(item->Info) + "] pw[" + Escaped(item->Password) + "] lines " +
            std::to_string(item->LineCount) + "\n";
    for (int j = 0; j < item->LineCount; ++j) *out += pad + "    | " + Escaped(item->Lines[j]) + "\n";
  }
}

std::string Describe(const Menu* m) {
  std::string out;
  // A null tree gives an empty description.
  if (m) Describe(m, 0, &out);
  return out;
}

std::string Describe(const DisplaySettingsRecord& s) {
  std::ostringstream o;
  o << s.DefaultMenuLines << ' ' << s.DefaultMenuTitle << ' ' << s.DefaultMenuText << ' '
    << s.DefaultMenuBar << ' ' << s.DesktopLines << ' ' << s.DesktopText << ' ' << s.DesktopFill
    << ' ' << s.DesktopInput << ' ' << s.HelpColour << ' ' << s.FillChar << ' ' << s.BlankDelay;
  return o.str();
}

int Nodes(const Menu* m) {
  // Counts one for each menu, one for each item and one for each command line. The truncation test
  // uses it to measure how much of a file was read.
  int n = 1;
  for (int i = 0; i < m->Count; ++i) {
    if (m->Kinds[i] == KindMenu)
      n += Nodes(static_cast<const Menu*>(m->Entries[i]));
    else
      n += 1 + static_cast<const CommandItem*>(m->Entries[i])->LineCount;
  }
  return n;
}

int Depth(const Menu* m) {
  int deepest = 0;
  for (int i = 0; i < m->Count; ++i)
    if (m->Kinds[i] == KindMenu) deepest = std::max(deepest, Depth(static_cast<const Menu*>(m->Entries[i])));
  // A menu without submenus has depth 1, so the result compares directly with MaxMenuDepth.
  return deepest + 1;
}

// A file that reads without damage reads back the same after being written.
void ExpectRoundTripHolds(const std::string& bytes) {
  Loaded first = Load(bytes);
  ASSERT_NE(first.Root, nullptr);
  // A damaged file makes no promise about its rewritten form, so the check ends here. Load has
  // already put the default settings back.
  if (first.Damaged) return;
  // The writer takes the settings from the global record, which Load reset, so those of the first
  // reading must be put back before writing.
  DisplaySettings = first.Settings;
  std::string again = WrittenMenu(first.Root.get());
  Loaded second = Load(again);
  EXPECT_FALSE(second.Damaged);
  EXPECT_EQ(Describe(second.Root.get()), Describe(first.Root.get()));
  EXPECT_EQ(Describe(second.Settings), Describe(first.Settings));
}

Menu* MenuAt(const char* name, const char* title, int16_t column, int16_t row,
             const char* info = "", const char* password = "") {
  // The returned menu is owned by the caller until it is added to a parent; the tests keep roots
  // in a unique_ptr.
  Menu* m = new Menu(name, info, password, column, row);
  m->SetColours(0x3F, 0x3F, 0x3F, 0x0F);
  m->SetTitle(title);
  return m;
}

CommandItem* Item(const char* name, const std::vector<std::string>& lines, const char* info = "",
                  const char* password = "") {
  CommandItem* item = new CommandItem(name, info, password);
  for (const auto& l : lines) item->AddLine(l.c_str());
  return item;
}

// The two-entry example tree of the file format.
Menu* ExampleTree() {
  Menu* root = MenuAt("", "MAIN MENU", 1, 4);
  root->AddCommand(Item("Editor", {"CD \\WP", "WP"}, "Runs the editor"));
  root->AddSubmenu(MenuAt("Games", "GAMES", 10, 6));
  return root;
}

// The 43 lines are 2 headers, 11 settings, 11 lines for the root, 7 for the Editor item and 12 for
// the Games submenu. Each entry opens with its kind, "2" for an item and "1" for a submenu, and
// the lists are preceded by their counts.
const std::vector<std::string> ExampleLines = {
    "QUINMOX MENU FILE", "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!",
    "63", "63", "63", "15", "31", "31", "31", "79", "47", "177", "60",
    "", "", "00", "MAIN MENU", "1", "4", "63", "63", "63", "15", "2",
    "2", "Editor", "Runs the editor", "00", "2", "CD \\WP", "WP",
    "1", "Games", "", "00", "GAMES", "10", "6", "63", "63", "63", "15", "0"};

std::string HighBytes(int from, int count) {
  std::string s;
  // HighBytes(0x80, 9) gives the bytes 0x80 to 0x88. A range that included 0 would be cut there
  // when passed on as a C string.
  for (int i = 0; i < count; ++i) s += char(from + i);
  return s;
}

// Submenus, a divider, passwords of 3, 8, 9 and 31 bytes (some above 127),
// odd positions and colours, full tables, long fields.
Menu* RichTree() {
  Menu* root = MenuAt("", "MAIN MENU", 1, 4, "Root info");
  root->SetColours(0x1E, 0x2D, 0x3C, 0x4B);
  root->AddCommand(Item("Editor", {"CD \\WP", "WP"}, "Runs the editor", "abc"));
  root->AddCommand(Item("", {}));
  Menu* games = root->AddSubmenu(MenuAt("Games", "GAMES", -3, 32000, "Play", HighBytes(0x80, 9).c_str()));
  // Colours are kept as signed 16-bit numbers, so both ends of that range must survive writing and
  // reading.
  games->SetColours(-1, 0x7FFF, -32768, 0);
  std::vector<std::string> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back("LINE " + std::to_string(i));
  games->AddCommand(Item("Chess", hundred, "", HighBytes(0xE0, 31).c_str()));
  games->AddSubmenu(MenuAt("Empty", "", 80, 25, "", "12345678"));
  Menu* level = games;
  // Each round adds a submenu to the one made before, giving a chain of five levels below Games.
  for (int i = 0; i < 5; ++i) level = level->AddSubmenu(MenuAt(("Level " + std::to_string(i)).c_str(), "L", 2, 5));
  level->AddCommand(Item("Deep", {"ECHO deep"}, "", "Secret"));
  // Every field is at the longest the reader keeps: a name of 31, an info of 81, a password of 31
  // and a command line of 97 characters. The CR inside "a\rb" is ordinary text, since LF alone
  // ends a line.
  root->AddCommand(Item(std::string(31, 'N').c_str(), {std::string(97, 'x'), "a\rb", " lead and trail "},
                        std::string(81, 'i').c_str(), std::string(31, '\x01').c_str()));
  while (root->Count < MaxEntries) root->AddCommand(Item("Filler", {"REM"}));
  return root;
}

// A file of settings lines and a root record, as text lines.
std::vector<std::string> SettingsLines() {
  // Two header lines and eleven settings. The tests overwrite them by index: 3 is the menu title
  // colour, 11 the fill character and 12 the blank delay.
  return {"H1", "H2", "63", "63", "63", "15", "31", "31", "31", "79", "47", "177", "60"};
}
std::vector<std::string> EmptyRootLines(const std::string& count = "0") {
  return {"", "", "00", "", "1", "4", "63", "63", "63", "15", count};
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  // The left side is taken by value, so the append works on a copy and the caller's list stays as
  // it was.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<std::string> ItemLines(const std::string& name, const std::vector<std::string>& lines,
                                   const std::string& count = "") {
  // Kind, name, info, coded password and line count, five lines before the commands. A given count
  // replaces the true one, which lets a test claim more or fewer lines than follow.
  std::vector<std::string> out = {"2", name, "", "00", count.empty() ? std::to_string(lines.size()) : count};
  return out + lines;
}

// ---- Line primitives and rotations --------------------------------------------

// The checksum of bytes taken in pieces is that of the whole, however they
// are cut (the reader's blocks and a save's reads cut them differently); a
// changed byte or a zero byte more gives another.
TEST(MenuFileLines, ChecksumIsThatOfTheWholeInAnyPieces) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += char(i * 7 + 1);
  uint32_t whole = ChecksumBytes(ChecksumStart, bytes.data(), bytes.size());
  for (size_t piece : {1, 5, 31, 32, 33, 64, 299}) {
    ByteSum sum = StartByteSum(ChecksumStart);
    for (size_t at = 0; at < bytes.size(); at += piece)
      AddToByteSum(&sum, bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(ByteSumValue(sum), whole) << "pieces of " << piece;
  }
  for (size_t at : {0, 31, 32, 299}) {
    std::string changed = bytes;
    changed[at] ^= 0x01;
    EXPECT_NE(ChecksumBytes(ChecksumStart, changed.data(), changed.size()), whole) << "byte " << at;
  }
  for (size_t length : {0, 1, 31, 32, 33}) {
    std::string zeros(length, '\0');
    EXPECT_NE(ChecksumBytes(ChecksumStart, zeros.data(), length),
              ChecksumBytes(ChecksumStart, (zeros + '\0').data(), length + 1)) << length << " zeros";
  }
}

TEST(MenuFileLines, CutTailRemovesUpToNCharacters) {
  struct Case { const char* text; int16_t n; const char* left; int16_t removed; };
  // The result is the number of characters really removed. Cutting 2 from "a" removes 1 and leaves
  // an empty text, not a write before the buffer.
  const Case cases[] = {{"a", 2, "", 1}, {"abc", 2, "a", 2}, {"", 2, "", 0}, {"ab", 0, "ab", 0}, {"ab\r\n", 2, "ab", 2}};
  for (const Case& c : cases) {
    char buf[16];
    strcpy(buf, c.text);
    EXPECT_EQ(CutTail(buf, c.n), c.removed) << c.text;
    EXPECT_STREQ(buf, c.left) << c.text;
  }
}

TEST(MenuFileLines, ReadWholeLineDropsTwoCharactersWhateverTheyAre) {
  File f = FileOf(std::string("one\r\ntwo\n\nlast", 15));
  char buf[100];
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));
  EXPECT_STREQ(buf, "one");
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));   // LF alone: a text character goes
  EXPECT_STREQ(buf, "tw");
  // This line is a lone LF. The cut of two finds one character to take, and the empty line still
  // counts as whole.
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(ReadWholeLine(buf, 100, f.get()));  // cut by the end of the file
  EXPECT_STREQ(buf, "la");
  EXPECT_FALSE(ReadWholeLine(buf, 100, f.get()));
  EXPECT_STREQ(buf, "");   // at the end: empty, not the old text
}

TEST(MenuFileLines, LongLineIsReadInPiecesAndNulIsNoWholeLine) {
  File f = FileOf(std::string(150, 'x') + "\r\n" + std::string("a\0b\r\n", 5));
  char buf[100];
  EXPECT_FALSE(ReadWholeLine(buf, 100, f.get()));
  // A buffer of 100 takes 99 characters and the terminator. The cut of two applies to a piece
  // without a line end as well, so 97 remain and two x are lost.
  EXPECT_EQ(std::string(buf), std::string(97, 'x'));
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));
  // The first piece consumed 99 of the 150 characters, which leaves 51 and the line end.
  EXPECT_EQ(std::string(buf), std::string(51, 'x'));
  EXPECT_FALSE(ReadWholeLine(buf, 100, f.get()));
}

// Lines of every length about the longest a line may be (99 bytes with its
// LF), LF only or CR LF, some holding a NUL, over several of the reader's
// blocks, so that every line end falls at every place of the pieces the
// LFs are searched in: each taken as one search along the bytes finds it,
// and the texts taken since the last HoldLines stay in place, as the reader
// holds a record's.
TEST(MenuFileLines, WholeLinesAreFoundWhereverTheirEndsFall) {
  std::mt19937 random(25);
  const size_t lengths[] = {0, 1, 2, 3, 11, 63, 64, 65, 97, 98, 99, 100, 150};
  std::string bytes;
  while (bytes.size() < (3u << 16)) {
    size_t length = random() % 2 ? lengths[random() % 13] : random() % 120;
    std::string line(length, char('a' + random() % 26));
    if (length && random() % 50 == 0) line[random() % length] = 0;
    bytes += line + (random() % 4 ? "\r\n" : "\n");
  }
  File f = FileOf(bytes + "no line end");
  const int most = 99;
  BeginLines(f.get());
  std::vector<std::pair<const char*, std::string>> held;
  size_t at = 0;
  for (int n = 0; at < bytes.size() + 11; ++n) {
    if (n % 7 == 0) {
      for (const auto& [text, was] : held) ASSERT_EQ(std::string(text), was) << "line " << n;
      held.clear();
      HoldLines(size_t(most) * 7);
    }
    size_t lf = bytes.find('\n', at);
    size_t taken = lf != std::string::npos && lf - at < size_t(most) ? lf + 1 - at
                                                                     : std::min(size_t(most), bytes.size() + 11 - at);
    std::string line = (bytes + "no line end").substr(at, taken);
    bool whole = line.back() == '\n' && line.find('\0') == std::string::npos;
    size_t length = 0;
    TextLine raw;
    char* text = NextWholeLine(most, &length, &raw);
    ASSERT_EQ(text != nullptr, whole) << "line " << n << " at " << at;
    if (whole) {
      std::string kept = line.substr(0, line.size() >= 2 ? line.size() - 2 : 0);
      ASSERT_EQ(std::string(text, length), kept) << "line " << n;
      ASSERT_EQ(text[length], 0);
      held.emplace_back(text, kept);
    } else {
      ASSERT_EQ(std::string(raw.Text, size_t(raw.Length)), line) << "line " << n;
      ASSERT_EQ(raw.HoldsNul, line.find('\0') != std::string::npos);
    }
    at += taken;
  }
  size_t length = 0;
  TextLine raw;
  EXPECT_EQ(NextWholeLine(most, &length, &raw), nullptr);
  EXPECT_EQ(raw.Length, -1);
  EndLines();
}

// A tree whose file is several times the reader's block: 16 submenus of 16
// items with 100 lines each.
Menu* BigTree() {
  Menu* root = MenuAt("", "BIG", 1, 4);
  std::vector<std::string> lines;
  // The dashes vary the line length, from none to 39 of them, so that line ends do not fall at
  // regular places in the reader's blocks.
  for (int i = 0; i < 100; ++i) lines.push_back("LINE " + std::to_string(i) + std::string(size_t(i % 40), '-'));
  for (int m = 0; m < MaxEntries; ++m) {
    Menu* sub = root->AddSubmenu(MenuAt(("Menu " + std::to_string(m)).c_str(), "SUB", 2, 5));
    for (int i = 0; i < MaxEntries; ++i) sub->AddCommand(Item(("Item " + std::to_string(i)).c_str(), lines, "", "pw"));
  }
  return root;
}

// The reader takes the file in large blocks and gives back what it did not
// use: each call leaves the stream just past its own lines.
TEST(MenuFileLines, EachReadingLeavesTheStreamJustPastItsLines) {
  std::unique_ptr<Menu> tree(BigTree());
  std::string bytes = WrittenMenu(tree.get());
  ASSERT_GT(bytes.size(), 4u << 16);
  File f = FileOf(bytes + "tail\r\n");
  MenuFileReading reading;
  ReadSettings(f.get(), &reading);
  size_t settingsEnd = 0;
  for (int i = 0; i < 13; ++i) settingsEnd = bytes.find('\n', settingsEnd) + 1;
  EXPECT_EQ(ftell(f.get()), long(settingsEnd));
  std::unique_ptr<Menu> root(ReadMenu(f.get(), &reading));
  EXPECT_TRUE(reading.Damaged);   // the tail line
  EXPECT_EQ(Describe(root.get()), Describe(tree.get()));
  rewind(f.get());
  ReadSettings(f.get());
  char buf[100];
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));   // the root's name line
  EXPECT_TRUE(ReadWholeLine(buf, 100, f.get()));
  ASSERT_TRUE(ReadWholeLine(buf, 100, f.get()));
  EXPECT_STREQ(buf, "00");
  DisplaySettings = DefaultDisplaySettings;
}

// A stream that cannot seek back (a pipe) is read one byte at a time, to the
// same tree, and is never read past the lines taken.
TEST(MenuFileLines, PipeReadsLikeAFile) {
  std::unique_ptr<Menu> tree(BigTree());
  std::string bytes = WrittenMenu(tree.get());
  std::string path = testing::TempDir() + "qmx_pipe_test.mnu";
  std::ofstream(path, std::ios::binary) << bytes << "\r\n";
  FILE* pipe = popen(("cat " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  ReadSettings(pipe);
  char buf[100];
  ASSERT_TRUE(ReadWholeLine(buf, 100, pipe));   // the root's name line
  EXPECT_STREQ(buf, "");
  pclose(pipe);
  pipe = popen(("cat " + path).c_str(), "r");
  MenuFileReading reading;
  ReadSettings(pipe, &reading);
  std::unique_ptr<Menu> root(ReadMenu(pipe, &reading));
  EXPECT_FALSE(reading.Damaged);
  EXPECT_EQ(Describe(root.get()), Describe(tree.get()));
  pclose(pipe);
  std::remove(path.c_str());
  DisplaySettings = DefaultDisplaySettings;
}

TEST(MenuFileLines, WriteLineEndsInCrLfAndReportsErrors) {
  File f(tmpfile());
  EXPECT_EQ(WriteLine("abc", f.get()), 0);
  EXPECT_EQ(WriteLine("", f.get()), 0);
  EXPECT_EQ(StreamBytes(f.get()), "abc\r\n\r\n");
  // A stream opened for reading refuses the write, which stands in for a failing disk.
  File readOnly(fopen("/dev/null", "rb"));
  EXPECT_EQ(WriteLine("abc", readOnly.get()), -1);
  EXPECT_EQ(WriteSettings(readOnly.get()), -1);
  std::unique_ptr<Menu> tree(ExampleTree());
  EXPECT_EQ(WriteMenu(tree.get(), readOnly.get()), -1);
}

// The settings with the program's own header lines, then a root menu of
// 16 entries, for files built line by line.
std::vector<std::string> StartOfSixteenEntryFile() {
  std::vector<std::string> lines = SettingsLines() + EmptyRootLines("16");
  lines[0] = ExampleLines[0];
  lines[1] = ExampleLines[1];
  return lines;
}

// A sound file is written back byte for byte as it was read.
Loaded ExpectWrittenBackWhole(const std::string& bytes) {
  Loaded read = Load(bytes);
  EXPECT_FALSE(read.Damaged);
  DisplaySettings = read.Settings;
  EXPECT_EQ(WrittenMenu(read.Root.get()), bytes);
  DisplaySettings = DefaultDisplaySettings;
  return read;
}

// A file of lines of many lengths, empty ones and the longest kept among
// them: written back byte for byte as it was read.
TEST(MenuFileLines, LinesOfEveryLengthComeBackByteForByte) {
  std::vector<std::string> lines = StartOfSixteenEntryFile();
  for (int i = 0; i < 16; ++i) {
    std::vector<std::string> commands;
    for (int n = 0; n < 100; ++n) commands.push_back(std::string(size_t(n % 10 ? 97 - n % 13 : n % 7), char('a' + i)));
    lines = lines + ItemLines("Item " + std::to_string(i), commands);
  }
  std::string bytes = Join(lines);
  ASSERT_GT(bytes.size(), size_t(2 << 16));
  ExpectWrittenBackWhole(bytes);
}

// Items whose every line takes all 99 bytes a line may (numbers after
// blanks, a coded line with numbers after its length, texts cut to their
// fields), one after the other across the reader's blocks: each read whole,
// so the texts taken where they lie stay put to the record's last line.
TEST(MenuFileLines, RecordsOfTheLongestLinesAreReadWhole) {
  auto padded = [](const std::string& text) { return std::string(97 - text.size(), ' ') + text; };
  std::string coded = "00";
  while (coded.size() + 3 <= 97) coded += ",00";
  coded += std::string(97 - coded.size(), '0');   // the last number's leading zeros
  std::vector<std::string> lines = StartOfSixteenEntryFile();
  for (int i = 0; i < 16; ++i) {
    std::vector<std::string> item = {padded("2"), std::string(97, char('A' + i)), std::string(97, 'i'), coded,
                                     padded("100")};
    for (int n = 0; n < 100; ++n) item.push_back(std::string(97, char('a' + (i + n) % 26)));
    lines = lines + item;
  }
  Loaded read = Load(Join(lines));
  ASSERT_FALSE(read.Damaged) << read.Damage.Line << ": " << read.Damage.What;
  ASSERT_EQ(read.Root->Count, 16);
  for (int i = 0; i < 16; ++i) {
    const CommandItem* item = static_cast<const CommandItem*>(read.Root->Entries[i]);
    EXPECT_EQ(std::string(item->Name), std::string(31, char('A' + i)));
    EXPECT_EQ(std::string(item->Info), std::string(81, 'i'));
    EXPECT_STREQ(item->Password, "");
    ASSERT_EQ(item->LineCount, 100);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(std::string(item->Lines[n]), std::string(97, char('a' + (i + n) % 26)));
  }
}

// An item of the longest lines and more than 100 of them keeps its texts and
// first 100 lines wherever its record falls in the reader's 64 KB block: its
// 101st line may be found only after the block has moved on. The filler
// before it puts the item's start at each of 400 places around where the
// room held for a record runs out; the fillers after it fill the block
// that comes next.
TEST(MenuFileLines, ItemOfMoreThanAHundredLongestLinesIsWholeWhereverItFalls) {
  auto padded = [](const std::string& text) { return std::string(97 - text.size(), ' ') + text; };
  std::string coded = "00";
  while (coded.size() + 3 <= 97) coded += ",00";
  coded += std::string(97 - coded.size(), '0');
  std::vector<std::string> target = {padded("2"), std::string(97, 'T'), std::string(97, 'i'), coded, padded("101")};
  for (int n = 0; n < 101; ++n) target.push_back(std::string(97, char('a' + n % 26)));
  const std::vector<std::string> filler = ItemLines("F", std::vector<std::string>(100, std::string(97, 'f')));
  std::vector<std::string> start = SettingsLines() + EmptyRootLines("14"), after;
  for (int i = 0; i < 5; ++i) start = start + filler;
  for (int i = 0; i < 7; ++i) after = after + filler;
  const size_t settings = Join(SettingsLines()).size();   // the block starts after them
  const size_t room = (1 + 4 + 100) * 99;                  // held at each entry's start
  for (size_t shift = 0; shift < 400; ++shift) {
    // The sixth filler's 100 lines share what is left to reach the place.
    size_t before = Join(start).size() + Join(ItemLines("F", {}, "100")).size() + 100 * 2 - settings;
    size_t place = (1u << 16) - room - 300 + shift;
    ASSERT_LT(before, place);
    size_t text = place - before;
    ASSERT_LE(text, 100u * 97);
    std::vector<std::string> sixth;
    for (size_t n = 0; n < 100; ++n) sixth.push_back(std::string(text / 100 + (n < text % 100), 'g'));
    Loaded read = Load(Join(start + ItemLines("F", sixth) + target + after));
    SCOPED_TRACE(shift);
    ASSERT_FALSE(read.Damaged) << read.Damage.Line << ": " << read.Damage.What;
    ASSERT_EQ(read.Root->Count, 14);
    const CommandItem* item = static_cast<const CommandItem*>(read.Root->Entries[6]);
    ASSERT_EQ(std::string(item->Name), std::string(31, 'T'));
    ASSERT_EQ(std::string(item->Info), std::string(81, 'i'));
    ASSERT_EQ(item->LineCount, 100);
    for (int n = 0; n < 100; ++n) ASSERT_EQ(std::string(item->Lines[n]), std::string(97, char('a' + n % 26))) << n;
  }
}

// A file of several of the writer's blocks (up to 1 MB), each started on its
// way to disk as it goes: written back byte for byte, and a failed write or
// flush anywhere in it reported.
TEST(MenuFileLines, FileOfSeveralBlocksComesBackWholeAndReportsAFailedWrite) {
  std::vector<std::string> lines = StartOfSixteenEntryFile();
  auto add = [&lines](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  for (int m = 0; m < 16; ++m) {
    add({"1", "Group " + std::to_string(m), "", "00", "", "10", "6", "63", "63", "63", "15", "16"});
    for (int i = 0; i < 16; ++i) {
      std::vector<std::string> commands;
      for (int n = 0; n < 100; ++n) commands.push_back(std::string(size_t(97 - (m + i + n) % 29), char('a' + n % 26)));
      add(ItemLines("Item " + std::to_string(i), commands));
    }
  }
  std::string bytes = Join(lines);
  ASSERT_GT(bytes.size(), size_t(2 << 20));
  Loaded read = ExpectWrittenBackWhole(bytes);
  ASSERT_FALSE(read.Damaged);
  DisplaySettings = read.Settings;
  // n 0 counts the writes; each of them then fails in turn.
  int writes = 0;
  for (int n = 0; n <= writes; ++n) {
    File f(tmpfile());
    FaultsRecord();
    if (n) FaultArm(FileCall::Write, n, EIO);
    bool failed = WriteSettings(f.get()) != 0 || WriteMenu(read.Root.get(), f.get()) != 0;
    if (!n) writes = FaultCalls(FileCall::Write);
    FaultsOff();
    EXPECT_EQ(failed, n > 0) << "write " << n;
  }
  EXPECT_GE(writes, 5);   // the settings, and blocks with their flushes
  DisplaySettings = DefaultDisplaySettings;
}

TEST(MenuFileLines, RotationsWithinEightBits) {
  // 0x81 moved left by one is 0x102; the bit pushed out at the top comes back at the bottom,
  // giving 0x03. To the right the low bit returns at the top: 0x40 and 0x80 make 0xC0.
  EXPECT_EQ(RotateLeft8(0x81, 1), 0x03);
  EXPECT_EQ(RotateRight8(0x81, 1), 0xC0);
  EXPECT_EQ(RotateLeft8(0x5A, 8), 0x5A);
  EXPECT_EQ(RotateRight8(0x5A, 8), 0x5A);
  EXPECT_EQ(RotateLeft8(0x01, 7), 0x80);
  EXPECT_EQ(RotateLeft8(0x81, 9), 0x03);   // n modulo 8
  // Checks all 256 values with counts 0 to 16, twice the width, so the wrap of the count is
  // covered for the pair as well.
  for (int v = 0; v < 256; ++v)
    for (int n = 0; n <= 16; ++n) ASSERT_EQ(RotateRight8(RotateLeft8(uint8_t(v), n), n), v);
}

// ---- Coded field ----------------------------------------------------------------

TEST(MenuFileCoded, ExamplesAreWrittenExactly) {
  struct Case { std::string text, line; };
  const Case cases[] = {{"", "00"}, {"abc", "03,40,B6,9A"}, {"abcdefghi", "09,46,BC,A0,59,AC,12,5E,F5,22"}};
  for (const Case& c : cases) {
    File f(tmpfile());
    ASSERT_EQ(WriteCodedField(c.text.c_str(), f.get()), 0);
    EXPECT_EQ(StreamBytes(f.get()), c.line + "\r\n");
    rewind(f.get());
    char buf[32];
    ReadCodedField(buf, f.get());
    EXPECT_STREQ(buf, c.text.c_str());
  }
}

// Every byte value, and the lengths where the rotation wraps.
TEST(MenuFileCoded, EveryByteAndLengthReadsBack) {
  std::vector<std::string> texts = {"12345678", "123456789", std::string(31, '\xFF')};
  // Steps of 31, the longest password, cover the byte values 1 to 255 in nine texts; the last
  // starts at 249 and has 7 bytes. Zero is left out because it ends a C string.
  for (int from = 1; from < 256; from += 31) texts.push_back(HighBytes(from, std::min(31, 256 - from)));
  for (const auto& text : texts) {
    File f(tmpfile());
    WriteCodedField(text.c_str(), f.get());
    rewind(f.get());
    char buf[32];
    ASSERT_EQ(ReadCodedFieldChecked(buf, f.get()), 0);
    EXPECT_EQ(std::string(buf), text);
  }
}

TEST(MenuFileCoded, LongTextIsWrittenCutTo31) {
  File f(tmpfile());
  WriteCodedField(std::string(40, 'p').c_str(), f.get());
  rewind(f.get());
  // 31 characters and the terminator fill this buffer exactly, so the reader must not accept a
  // longer length.
  char buf[32];
  ASSERT_EQ(ReadCodedFieldChecked(buf, f.get()), 0);
  EXPECT_EQ(std::string(buf), std::string(31, 'p'));
}

TEST(MenuFileCoded, ReaderAcceptsAndRefuses) {
  // A null text means that the buffer is not checked for that case, just the result.
  struct Case { std::string line; int result; const char* text; };
  // The length is hexadecimal, so "20" means 32. As many numbers follow as it promises, so the
  // length is the one thing wrong with the line.
  std::string thirtyTwo = "20";
  for (int i = 0; i < 32; ++i) thirtyTwo += ",00";
  const Case cases[] = {
      {"03,40,b6,9a", 0, "abc"},          // lower case
      {"03,40,B6,9A,FF,00", 0, "abc"},    // numbers beyond the length are unused
      {"0003,140,B6,9A", 0, "abc"},       // low 8 bits of each number
      {"", -1, ""},
      {"03,40,B6", -1, nullptr},          // fewer numbers than the length
      {thirtyTwo, -1, nullptr},           // length above 31
      {"0G", -1, ""},
      {"03,,40,B6,9A", -1, nullptr},
      {"03,40,B6,9A,", -1, nullptr},
      {" 03,40,B6,9A", -1, nullptr},
      {"03,40,B6,9A ", -1, nullptr},
      {"03,40,B6,9A,ZZ", -1, nullptr},
  };
  for (const Case& c : cases) {
    File f = FileOf(c.line + "\r\n");
    char buf[32];
    EXPECT_EQ(ReadCodedFieldChecked(buf, f.get()), c.result) << c.line;
    if (c.text) {
      EXPECT_STREQ(buf, c.text) << c.line;
    }
  }
}

// ---- Layout and round trips -----------------------------------------------------

TEST(MenuFileLayout, ExampleFileByteForByte) {
  // The writer puts the global settings into the file, so they must be the defaults for the bytes
  // to match the example.
  DisplaySettings = DefaultDisplaySettings;
  std::unique_ptr<Menu> tree(ExampleTree());
  ASSERT_EQ(ExampleLines.size(), 43u);
  EXPECT_EQ(WrittenMenu(tree.get()), Join(ExampleLines));
  Loaded back = Load(Join(ExampleLines));
  EXPECT_FALSE(back.Damaged);
  EXPECT_EQ(Describe(back.Root.get()), Describe(tree.get()));
  EXPECT_EQ(Describe(back.Settings), Describe(DefaultDisplaySettings));
}

TEST(MenuFileLayout, RichTreeAndSettingsReadBack) {
  // The smallest value is written as a subtraction because 2147483648 does not fit an int, and a
  // minus sign applies only after the literal is read.
  const int32_t delays[] = {0, 60, -1, 2147483647, -2147483647 - 1};
  std::unique_ptr<Menu> tree(RichTree());
  for (int32_t delay : delays) {
    DisplaySettings = {1, -1, 32767, -32768, 0x1F, 0x2E, 0x3D, 0x4C, 0x5B, 0xDB, delay};
    // Kept before loading, because Load overwrites the global record and then resets it to the
    // defaults.
    DisplaySettingsRecord expected = DisplaySettings;
    Loaded back = Load(WrittenMenu(tree.get()));
    EXPECT_FALSE(back.Damaged);
    EXPECT_EQ(Describe(back.Root.get()), Describe(tree.get()));
    EXPECT_EQ(Describe(back.Settings), Describe(expected));
  }
  DisplaySettings = DefaultDisplaySettings;
}

TEST(MenuFileLayout, BlankDelayIsWrittenUnsigned) {
  DisplaySettings = DefaultDisplaySettings;
  DisplaySettings.BlankDelay = -1;
  std::unique_ptr<Menu> tree(MenuAt("", "", 1, 4));
  std::string bytes = WrittenMenu(tree.get());
  // The line before is the fill character, 177. The delay of -1 appears as 4294967295, the same 32
  // bits without a sign, and reads back as -1.
  EXPECT_NE(bytes.find("\r\n177\r\n4294967295\r\n"), std::string::npos);
  DisplaySettings = DefaultDisplaySettings;
}

// The writer keeps every field within what the reader takes, so what it
// writes is never read as damaged.
TEST(MenuFileLayout, OverlongFieldsAreWrittenAsTheReaderTakesThem) {
  std::unique_ptr<Menu> tree(MenuAt(std::string(40, 'n').c_str(), std::string(40, 't').c_str(), 1, 4,
                                    std::string(90, 'i').c_str(), std::string(40, 'p').c_str()));
  // A text with a line feed in it is written up to that point. Written whole, it would add a line
  // to the file and move every field after it out of place.
  CommandItem* item = tree->AddCommand(Item("ab\ncd", {std::string(120, 'l'), "x\ny"}));
  Loaded back = Load(WrittenMenu(tree.get()));
  EXPECT_FALSE(back.Damaged);
  EXPECT_EQ(std::string(back.Root->Name), std::string(31, 'n'));
  EXPECT_EQ(std::string(back.Root->Info), std::string(81, 'i'));
  EXPECT_EQ(std::string(back.Root->Password), std::string(31, 'p'));
  EXPECT_EQ(std::string(back.Root->Title), std::string(31, 't'));
  const CommandItem* read = static_cast<const CommandItem*>(back.Root->Entries[0]);
  EXPECT_STREQ(read->Name, "ab");
  EXPECT_EQ(std::string(read->Lines[0]), std::string(97, 'l'));
  EXPECT_STREQ(read->Lines[1], "x");
  // An overlong or broken command line is shortened but not left out, so the line count still
  // agrees.
  EXPECT_EQ(item->LineCount, read->LineCount);
}

TEST(MenuFileLayout, OverlongLinesAreCutToTheirFields) {
  // These lines are too long for their fields but within the 97 characters a line may have, so the
  // text is cut and the file is not damaged.
  auto lines = SettingsLines() + std::vector<std::string>{std::string(40, 'n'), std::string(90, 'i'), "00",
                                                          std::string(97, 't'), "1", "4", "63", "63", "63", "15", "1"} +
               ItemLines(std::string(97, 'c'), {std::string(97, 'x')});
  Loaded back = Load(Join(lines));
  EXPECT_FALSE(back.Damaged);
  EXPECT_EQ(back.Loss.Line, 14);
  EXPECT_STREQ(back.Loss.What, "a text longer than 31 characters");
  EXPECT_EQ(std::string(back.Root->Name), std::string(31, 'n'));
  EXPECT_EQ(std::string(back.Root->Info), std::string(81, 'i'));
  EXPECT_EQ(std::string(back.Root->Title), std::string(31, 't'));
  const CommandItem* item = static_cast<const CommandItem*>(back.Root->Entries[0]);
  EXPECT_EQ(std::string(item->Name), std::string(31, 'c'));
  EXPECT_EQ(std::string(item->Lines[0]), std::string(97, 'x'));
}

TEST(MenuFileLayout, HeaderLinesMayHoldAnything) {
  std::string bytes;
  // Collects all byte values but 0 and LF, 254 in all. The header list splits them into pieces of
  // 97, 97 and 60, since a line may not exceed 97.
  for (int c = 1; c < 256; ++c)
    if (c != '\n') bytes += char(c);
  const std::string headers[] = {"", "x", std::string(79, 'h'), std::string(97, 'h'), bytes.substr(0, 97),
                                 bytes.substr(97, 97), bytes.substr(194), std::string("a\0b", 3),
                                 std::string(1, '\0'), std::string("\0\r", 2) + std::string(95, '\0')};
  for (const auto& h : headers) {
    auto lines = SettingsLines() + EmptyRootLines();
    lines[0] = h;
    lines[1] = h;
    // The last settings line gets a value other than the default 60. Reading 61 proves that
    // neither header shifted the lines after it.
    lines[12] = "61";
    Loaded back = Load(Join(lines));
    EXPECT_FALSE(back.Damaged) << Escaped(h.c_str());
    EXPECT_EQ(back.Settings.BlankDelay, 61);
  }
}

TEST(MenuFileLayout, NumberConversion) {
  struct Case { const char* line; int32_t delay; int16_t fill; };
  // The same text is read into a 32-bit and a 16-bit field, and both keep the low bits. 70000 fits
  // the delay but leaves 70000 - 65536 = 4464 in the fill character.
  const Case cases[] = {
      {"4294967295", -1, -1},         {"-1", -1, -1},
      {"4294967296", 0, 0},           {"4294967297", 1, 1},
      {"+60", 60, 60},                {"0060", 60, 60},
      {"65535", 65535, -1},           {"-32769", -32769, 32767},
      {"70000", 70000, 4464},         {"-2147483648", -2147483647 - 1, 0},
      {"99999999999999999999", int32_t(uint32_t(1661992959u)), int16_t(0xFFFF)},
  };
  for (const Case& c : cases) {
    auto lines = SettingsLines() + EmptyRootLines();
    lines[11] = c.line;
    lines[12] = c.line;
    Loaded back = Load(Join(lines));
    EXPECT_FALSE(back.Damaged) << c.line;
    EXPECT_EQ(back.Settings.BlankDelay, c.delay) << c.line;
    EXPECT_EQ(back.Settings.FillChar, c.fill) << c.line;
  }
}

// A malformed number stops the reading: the settings before it are kept,
// the later ones take their defaults, and the menu is not read.
// Number lines read as the decimal conversion does: blanks before, a sign,
// the digits, and whatever follows them ignored.
TEST(MenuFileLayout, NumberLinesReadAsTheDecimalConversion) {
  // Reading stops at the first character that is not a digit, so "6O" gives 6 and "0x10" gives 0.
  // 65599 is cut to 16 bits: 65599 - 65536 = 63.
  struct Case { const char* line; int16_t value; } cases[] = {
      {" 60", 60}, {"\t+61", 61}, {"62 ", 62}, {"6O", 6}, {"0x10", 0}, {"1e3", 1}, {"1-", 1},
      {"-5", -5}, {"65599", 63}};
  for (const Case& c : cases) {
    auto lines = SettingsLines() + EmptyRootLines("0");
    lines[3] = c.line;
    Loaded back = Load(Join(lines));
    EXPECT_FALSE(back.Damaged) << c.line;
    EXPECT_EQ(back.Settings.DefaultMenuTitle, c.value) << c.line;
  }
}

// A text editor's final newline or a copy tool's Ctrl-Z ends a sound file;
// anything else after the root record means the counts did not match.
TEST(MenuFileLayout, WhiteSpaceAndEndOfFileMarksAfterTheRootAreAccepted) {
  // A complete file with one item. Each tail is added behind its last line end, so the counts in
  // the file are already used up when the reader meets it.
  std::string good = Join(SettingsLines() + EmptyRootLines("1") + ItemLines("I", {"x"}));
  struct Case { std::string tail; bool damaged; };
  const Case cases[] = {
      {"\r\n", false},        {"\n", false},           {" \t\r\n\r\n\v\f", false},
      {"\x1A", false},         {"\x1A\x1A", false},     {"\r\n\x1A", false},
      {"\x1A\r\n", false},    {"\x1Ax", true},         {"\r\nx", true},
      {"0\r\n", true},        {std::string(1, '\0'), true},
      {Join(ItemLines("J", {})), true},
  };
  for (const Case& c : cases) {
    Loaded back = Load(good + c.tail);
    EXPECT_EQ(back.Damaged, c.damaged) << Escaped(c.tail.c_str());
    // A bad tail marks the file as damaged, yet the tree read before it stays whole.
    EXPECT_EQ(back.Root->Count, 1) << Escaped(c.tail.c_str());
  }
}

TEST(MenuFileLayout, MalformedNumbersAreDamage) {
  const char* bad[] = {"", " ", "O6", "-", "+", "--1", "x1"};
  for (const char* line : bad) {
    // The bad line sits between a good "1" and a good "2". The first must be kept and the second
    // must not be read, as the default 0x3F in its place shows.
    auto lines = SettingsLines() + EmptyRootLines("0");
    lines[2] = "1";
    lines[3] = line;
    lines[4] = "2";
    // Index 16 is the root's title line. A null title afterwards proves that the menu was not
    // read; column 1 and row 4 could not show it, because the file holds the same values.
    lines[16] = "NAMED";
    Loaded back = Load(Join(lines));
    EXPECT_TRUE(back.Damaged) << line;
    EXPECT_EQ(back.Settings.DefaultMenuLines, 1);
    EXPECT_EQ(back.Settings.DefaultMenuTitle, 0x3F);
    EXPECT_EQ(back.Settings.DefaultMenuText, 0x3F);
    ASSERT_NE(back.Root, nullptr);
    EXPECT_EQ(back.Root->Title, nullptr);
    EXPECT_EQ(back.Root->Column, 1);
    EXPECT_EQ(back.Root->Row, 4);
  }
}

TEST(MenuFileLayout, KindsOtherThanOneAreCommandItems) {
  // The kind is cut to 16 bits before it is compared, so 65538 counts as 2.
  const char* kinds[] = {"2", "0", "3", "-1", "65538"};
  for (const char* kind : kinds) {
    auto entry = ItemLines("I", {"ECHO"});
    entry[0] = kind;
    Loaded back = Load(Join(SettingsLines() + EmptyRootLines("1") + entry));
    EXPECT_FALSE(back.Damaged) << kind;
    ASSERT_EQ(back.Root->Count, 1) << kind;
    EXPECT_EQ(back.Root->Kinds[0], KindCommand);
  }
  // 65537 cut to 16 bits is 1, so this entry is a submenu and the record behind it must be a menu
  // record.
  auto sub = std::vector<std::string>{"65537"} + EmptyRootLines("0");
  Loaded back = Load(Join(SettingsLines() + EmptyRootLines("1") + sub));
  EXPECT_FALSE(back.Damaged);
  EXPECT_EQ(back.Root->Kinds[0], KindMenu);
}

// Lines ended by LF alone lose their last text character.
TEST(MenuFileLayout, LfOnlyLines) {
  // The reader drops two characters from a line whatever they are. "Editor" with LF alone loses
  // its r, and the command loses its backslash.
  std::string bytes = Join(SettingsLines() + EmptyRootLines("1")) + "2\r\nEditor\n\r\n00\r\n1\r\nCD\\\n";
  Loaded back = Load(bytes);
  EXPECT_FALSE(back.Damaged);
  const CommandItem* item = static_cast<const CommandItem*>(back.Root->Entries[0]);
  EXPECT_STREQ(item->Name, "Edito");
  EXPECT_STREQ(item->Lines[0], "CD");
  // A number of one digit ended by LF alone is an empty number line.
  Loaded shortNumber = Load(Join(SettingsLines()) + "\r\n\r\n00\r\n\r\n1\n");
  // The bare "1" is the root's column line. The cut takes the digit along with the LF, and an
  // empty number line is damage.
  EXPECT_TRUE(shortNumber.Damaged);
}

TEST(MenuFileLayout, EntriesBeyondSixteenAndLinesBeyondHundredAreDropped) {
  std::vector<std::string> many;
  // The submenu claims and holds 20 entries, the long item 105 lines. Counts and contents agree,
  // so the file is sound and just exceeds what the tree can hold.
  for (int i = 0; i < 20; ++i) many = many + ItemLines("E" + std::to_string(i), {"X"});
  std::vector<std::string> longItem;
  for (int i = 0; i < 105; ++i) longItem.push_back("L" + std::to_string(i));
  auto sub = std::vector<std::string>{"1", "Sub", "", "00", "", "1", "4", "63", "63", "63", "15", "20"} + many;
  auto lines = SettingsLines() + EmptyRootLines("3") + sub + ItemLines("Long", longItem) + ItemLines("After", {"Y"});
  Loaded back = Load(Join(lines));
  EXPECT_FALSE(back.Damaged);
  // The first loss is noted where it is: the 17th entry's kind line.
  EXPECT_EQ(back.Loss.Line, 25 + 12 + 16 * 6);
  EXPECT_STREQ(back.Loss.What, "more than 16 entries in a menu");
  ASSERT_EQ(back.Root->Count, 3);
  const Menu* readSub = static_cast<const Menu*>(back.Root->Entries[0]);
  EXPECT_EQ(readSub->Count, 16);
  EXPECT_STREQ(readSub->Entries[15]->Name, "E15");
  const CommandItem* readLong = static_cast<const CommandItem*>(back.Root->Entries[1]);
  EXPECT_EQ(readLong->LineCount, 100);
  EXPECT_STREQ(readLong->Lines[99], "L99");
  // The surplus entries and lines must be read and thrown away, not skipped over; otherwise this
  // item would be read from the middle of the surplus.
  const CommandItem* after = static_cast<const CommandItem*>(back.Root->Entries[2]);
  EXPECT_STREQ(after->Name, "After");
  EXPECT_STREQ(after->Lines[0], "Y");
}

// ---- Damaged files --------------------------------------------------------------

// Every cut of a good file is damage, never a crash; what is read grows
// with the cut and ends as the whole tree.
TEST(MenuFileDamage, TruncatedAtEveryByte) {
  DisplaySettings = DefaultDisplaySettings;
  std::unique_ptr<Menu> tree(RichTree());
  std::string bytes = WrittenMenu(tree.get());
  int previous = 0;
  // The loop ends one byte short of the whole file, so even a file that lacks just its final LF
  // must count as damaged.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Loaded back = Load(bytes.substr(0, cut));
    ASSERT_TRUE(back.Damaged) << cut;
    ASSERT_NE(back.Root, nullptr) << cut;
    int nodes = Nodes(back.Root.get());
    // Node counts may stay equal from one cut to the next but not fall: an extra byte must not
    // lose an entry that a shorter file gave.
    ASSERT_GE(nodes, previous) << cut;
    previous = nodes;
  }
  EXPECT_EQ(Describe(Load(bytes).Root.get()), Describe(tree.get()));
}

// A submenu keeps the entries completed before the cut; an item cut in its
// lines is dropped; the root keeps the fields it read.
TEST(MenuFileDamage, TreeReadSoFarIsKept) {
  // The submenu claims two items and the second claims two lines. The data ends before that second
  // item is complete, so Whole stays and Cut does not.
  auto sub = std::vector<std::string>{"1", "Sub", "", "00", "", "1", "4", "63", "63", "63", "15", "2"} +
             ItemLines("Whole", {"A", "B"}) + ItemLines("Cut", {"C", "D"});
  std::string bytes = Join(SettingsLines() + EmptyRootLines("2") + sub);
  bytes.resize(bytes.size() - 3);   // inside the last line
  Loaded back = Load(bytes);
  EXPECT_TRUE(back.Damaged);
  // The submenu itself is kept although its list is incomplete; dropping it would lose the
  // finished item inside.
  ASSERT_EQ(back.Root->Count, 1);
  const Menu* readSub = static_cast<const Menu*>(back.Root->Entries[0]);
  ASSERT_EQ(readSub->Count, 1);
  EXPECT_STREQ(readSub->Entries[0]->Name, "Whole");

  // The column is read as 7 and then the row line holds no number. The fields before it stay,
  // while the row keeps its starting value 4 and the menu has no entries.
  auto root = SettingsLines() + std::vector<std::string>{"Root", "Info", "03,40,B6,9A", "TITLE", "7", "x"};
  Loaded partial = Load(Join(root));
  EXPECT_TRUE(partial.Damaged);
  EXPECT_STREQ(partial.Root->Name, "Root");
  EXPECT_STREQ(partial.Root->Password, "abc");
  EXPECT_STREQ(partial.Root->Title, "TITLE");
  EXPECT_EQ(partial.Root->Column, 7);
  EXPECT_EQ(partial.Root->Row, 4);
  EXPECT_EQ(partial.Root->Count, 0);
}

std::string Nested(int levels) {
  // A root or submenu record without its entry count; the count is added in the loop or, for the
  // innermost menu, at the end.
  std::string menu = Join({"", "", "00", "", "1", "4", "63", "63", "63", "15"});
  std::string out = Join(SettingsLines());
  out.reserve(out.size() + size_t(levels) * (menu.size() + 6));
  // Each outer level adds an entry count of 1 and the kind 1, six bytes that the reserve above
  // allows for. Starting at 1 leaves the last level to the return line, so Nested(1) is a single
  // empty menu.
  for (int i = 1; i < levels; ++i) out += menu + "1\r\n1\r\n";
  return out + menu + "0\r\n";
}

TEST(MenuFileDamage, NestingBeyondTheLimit) {
  Loaded limit = Load(Nested(MaxMenuDepth));
  EXPECT_FALSE(limit.Damaged);
  EXPECT_EQ(Depth(limit.Root.get()), MaxMenuDepth);
  ExpectRoundTripHolds(Nested(MaxMenuDepth));
  Loaded deeper = Load(Nested(MaxMenuDepth + 1));
  EXPECT_TRUE(deeper.Damaged);
  EXPECT_EQ(Depth(deeper.Root.get()), MaxMenuDepth);
  // With 100000 levels, a reader that recursed without a limit could run out of stack. The tree
  // must stop at the same depth as for one level too many.
  Loaded huge = Load(Nested(100000));
  EXPECT_TRUE(huge.Damaged);
  EXPECT_EQ(Depth(huge.Root.get()), MaxMenuDepth);
  // The writer refuses what the reader would not take back.
  File limitFile(tmpfile());
  // The tree kept from the file that was too deep is exactly at the limit, so it can still be
  // written.
  EXPECT_EQ(WriteMenu(deeper.Root.get(), limitFile.get()), 0);
  Menu* bottom = deeper.Root.get();
  while (bottom->Count) bottom = static_cast<Menu*>(bottom->Entries[0]);
  // One more menu below the innermost one takes the tree past the limit, and the same writer call
  // must now fail.
  bottom->AddSubmenu(MenuAt("", "", 1, 4));
  File f(tmpfile());
  EXPECT_EQ(WriteMenu(deeper.Root.get(), f.get()), -1);
}

// Lines 1-13 are the settings, 14-24 the root record, 25 on its entries.
TEST(MenuFileDamage, CountsThatDoNotMatch) {
  struct Case { const char* what; std::vector<std::string> lines; int entries; int line; const char* problem; };
  const char* const ends = "the file ends before the menu does";
  const Case cases[] = {
      {"huge entry count", EmptyRootLines("2000000000") + ItemLines("A", {}) + ItemLines("B", {}), 2, 35, ends},
      {"largest entry count", EmptyRootLines("2147483647") + ItemLines("A", {}), 1, 30, ends},
      {"negative entry count", EmptyRootLines("-1"), 0, 24, "a negative entry count"},
      {"huge line count", EmptyRootLines("2") + ItemLines("A", {}) + ItemLines("B", {"1", "2", "3"}, "2147483647"), 1, 38, ends},
      {"negative line count", EmptyRootLines("1") + ItemLines("A", {}, "-5"), 0, 29, "a negative line count"},
      {"count too small", EmptyRootLines("1") + ItemLines("A", {}) + ItemLines("B", {}), 1, 30,
       "more lines than the menu's counts give"},
  };
  for (const Case& c : cases) {
    Loaded back = Load(Join(SettingsLines() + c.lines));
    EXPECT_TRUE(back.Damaged) << c.what;
    // A count is a claim, not an amount to rely on: with two billion entries claimed, the root
    // still holds just those that were complete in the file.
    EXPECT_EQ(back.Root->Count, c.entries) << c.what;
    EXPECT_EQ(back.Damage.Line, c.line) << c.what;
    EXPECT_STREQ(back.Damage.What, c.problem) << c.what;
  }
}

TEST(MenuFileDamage, MalformedLines) {
  struct Case { const char* what; std::string bytes; int line; const char* problem; };
  std::string good = Join(SettingsLines() + EmptyRootLines("1") + ItemLines("I", {std::string(97, 'x')}));
  const char* const tooLong = "a line longer than 97 characters";
  const Case cases[] = {
      {"command line of 98", Join(SettingsLines() + EmptyRootLines("1") + ItemLines("I", {std::string(98, 'x')})),
       30, tooLong},
      {"name line of 150", Join(SettingsLines() + EmptyRootLines("1") + ItemLines(std::string(150, 'n'), {})),
       26, tooLong},
      {"header of 98", Join(std::vector<std::string>{std::string(98, 'h')} + SettingsLines()), 1, tooLong},
      {"NUL in a name", Join(SettingsLines() + EmptyRootLines("1") + ItemLines(std::string("a\0b", 3), {})),
       26, "a NUL byte in a line"},
      {"bad password", Join(SettingsLines() + EmptyRootLines("1")) + "2\r\nI\r\n\r\n03,40\r\n0\r\n",
       28, "a coded password that is not valid"},
      {"letters for a number", Join(SettingsLines() + EmptyRootLines("1") + ItemLines("I", {}, "two")),
       29, "a number line without a number"},
      {"no final LF", good.substr(0, good.size() - 1), 30, "the last line has no line end"},
      {"trailing bytes", good + "x\r\n", 31, "more lines than the menu's counts give"},
      {"empty file", "", 1, "the file ends before the menu does"},
  };
  EXPECT_FALSE(Load(good).Damaged);
  EXPECT_EQ(Load(good).Damage.Line, 0);
  for (const Case& c : cases) {
    Loaded back = Load(c.bytes);
    EXPECT_TRUE(back.Damaged) << c.what;
    EXPECT_NE(back.Root, nullptr) << c.what;
    EXPECT_EQ(back.Damage.Line, c.line) << c.what;
    EXPECT_STREQ(back.Damage.What, c.problem) << c.what;
  }
  // The trailing bytes leave the tree whole.
  EXPECT_EQ(Load(good + "junk").Root->Count, 1);
}

TEST(MenuFileDamage, ReadingStopsAtTheFirstDamage) {
  File f = FileOf(Join({"H1", "H2", "1", "bad"}) + Join(EmptyRootLines("0")));
  MenuFileReading reading;
  ReadSettings(f.get(), &reading);
  EXPECT_TRUE(reading.Damaged);
  std::unique_ptr<Menu> root(ReadMenu(f.get(), &reading));
  EXPECT_TRUE(reading.Damaged);
  EXPECT_EQ(root->Count, 0);
  EXPECT_STREQ(root->Name, "");
  // The next file starts clean.
  File good = FileOf(Join(ExampleLines));
  ReadSettings(good.get(), &reading);
  std::unique_ptr<Menu> example(ReadMenu(good.get(), &reading));
  EXPECT_FALSE(reading.Damaged);
  EXPECT_EQ(example->Count, 2);
  DisplaySettings = DefaultDisplaySettings;
}

// Random bytes, and every byte of a good file changed: no crash, and
// whatever reads as whole reads back the same.
TEST(MenuFileDamage, GarbageAndSingleByteChanges) {
  // A fixed seed, so a failing round can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::string bytes(random() % 3000, 0);
    // Odd rounds draw from all 256 byte values. Even rounds use the 16 characters from '0' to '?',
    // ten of them digits.
    for (char& c : bytes) c = char(random() % (i % 2 ? 256 : 16) + (i % 2 ? 0 : '0'));
    // Every third round puts good settings lines in front, so that the random bytes reach the menu
    // reader and do not fail in the settings.
    ExpectRoundTripHolds(i % 3 ? bytes : Join(SettingsLines()) + bytes);
  }
  std::unique_ptr<Menu> tree(ExampleTree());
  DisplaySettings = DefaultDisplaySettings;
  std::string good = WrittenMenu(tree.get());
  // Bytes with a meaning to the reader: NUL, both line end characters, digits, the sign, the comma
  // of the coded field, a letter and the highest byte value.
  const char values[] = {'\0', '\n', '\r', '0', '1', '-', ',', 'A', '\xFF'};
  for (size_t pos = 0; pos < good.size(); ++pos) {
    for (char v : values) {
      std::string changed = good;
      changed[pos] = v;
      // Damage is an accepted result here. What must hold is that a tree is returned and that a
      // file read as whole survives being written and read again.
      ExpectRoundTripHolds(changed);
    }
  }
}

// Inputs kept from fuzzing and hand-made cases: good-* read whole and back
// the same, damaged-* read as damaged.
TEST(MenuFileDamage, Corpus) {
  namespace fs = std::filesystem;
  // The corpus is looked up beside this source file, so the test needs the source tree at the path
  // it was compiled from.
  fs::path dir = fs::path(__FILE__).parent_path() / "corpus";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string name = entry.path().filename().string();
    Loaded back = Load(s.str());
    ASSERT_NE(back.Root, nullptr) << name;
    // rfind with position 0 matches at the start of the name alone. A file with neither prefix is
    // not checked for damage, but still goes through the round trip below.
    if (name.rfind("good-", 0) == 0) {
      EXPECT_FALSE(back.Damaged) << name;
    } else if (name.rfind("damaged-", 0) == 0) {
      EXPECT_TRUE(back.Damaged) << name;
    }
    ExpectRoundTripHolds(s.str());
    ++files;
  }
  // An empty directory would otherwise pass without testing a single file.
  EXPECT_GT(files, 0);
}

}  // namespace
