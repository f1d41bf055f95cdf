// The menu file as a YAML document: export then import gives back the very
// bytes of every file the writer makes (generated trees with every byte
// value, all limits, out-of-range numbers; the reader's fuzz corpus), the
// layout documents have always had, coded and clear passwords, documents as
// a person writes them, numbers beyond what the editor sets, and faults.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include "menu/menu_file.h"
#include "menu/menu_yaml.h"
#include "shell/globals.h"

namespace {

// ---- Files in memory ---------------------------------------------------------------

std::string Written(const DisplaySettingsRecord& settings, const Menu* root) {
  DisplaySettings = settings;
  FILE* f = tmpfile();
  EXPECT_EQ(WriteSettings(f), 0);
  EXPECT_EQ(WriteMenu(root, f), 0);
  std::string out(size_t(ftell(f)), '\0');
  rewind(f);
  EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  DisplaySettings = DefaultDisplaySettings;
  return out;
}

struct Loaded {
  DisplaySettingsRecord Settings;
  std::unique_ptr<Menu> Root;
  bool Damaged;
};

Loaded Read(const std::string& bytes) {
  FILE* f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  MenuFileReading reading;
  ReadSettings(f, &reading);
  Loaded out{DisplaySettings, std::unique_ptr<Menu>(ReadMenu(f, &reading)), reading.Damaged};
  fclose(f);
  DisplaySettings = DefaultDisplaySettings;
  return out;
}

// The file written from a document; "" when it is refused.
std::string Imported(const std::string& document, MenuYamlError* error = nullptr) {
  MenuYamlError unused;
  DisplaySettingsRecord settings;
  std::unique_ptr<Menu> root(MenuYamlImport(document, &settings, error ? error : &unused));
  return root ? Written(settings, root.get()) : "";
}

// Export of the file read, then import: the bytes that come back.
std::string ThroughYaml(const std::string& bytes, bool clearPasswords) {
  Loaded file = Read(bytes);
  EXPECT_FALSE(file.Damaged);
  MenuYamlError error;
  std::string back = Imported(MenuYamlExport(file.Settings, file.Root.get(), clearPasswords), &error);
  EXPECT_EQ(error.Message, "") << "at " << error.Line << ":" << error.Column;
  return back;
}

// ---- Generated trees -----------------------------------------------------------------

struct Generator {
  std::mt19937 Random;
  int16_t Number() { return int16_t(Random()); }
  // A text of bytes 1-255 as a line of the file holds them: no LF.
  std::string Text(size_t most, bool lineFeeds = false) {
    size_t length = Random() % 4 == 0 ? most : Random() % (most + 1);
    std::string out;
    while (out.size() < length) {
      char c = char(1 + Random() % 255);
      if (c != '\n' || lineFeeds) out += c;
    }
    return out;
  }
  void Fill(Menu* menu, int depth) {
    int entries = Random() % 3 == 0 ? MaxEntries : int(Random() % (MaxEntries + 1));
    for (int i = 0; i < entries; ++i) {
      if (depth < 3 && Random() % 4 == 0) {
        Menu* sub = menu->AddSubmenu(NewMenu());
        Fill(sub, depth + 1);
        continue;
      }
      CommandItem* item = new CommandItem(Text(MaxNameText).c_str(), Text(MaxInfoText).c_str(),
                                          Text(MaxNameText, true).c_str());
      int lines = Random() % 8 == 0 ? MaxLines : int(Random() % 6);
      for (int j = 0; j < lines; ++j) item->AddLine(Text(MaxCommandText).c_str());
      if (Random() % 5 == 0) item->SetStrings("", "", "");   // a bare divider
      menu->AddCommand(item);
    }
  }
  Menu* NewMenu() {
    Menu* m = new Menu(Text(MaxNameText).c_str(), Text(MaxInfoText).c_str(), Text(MaxNameText, true).c_str(),
                       Number(), Number());
    m->SetColours(Number(), Number(), Number(), Number());
    m->SetTitle(Text(MaxNameText).c_str());
    return m;
  }
  DisplaySettingsRecord Settings() {
    return {Number(), Number(), Number(), Number(), Number(), Number(),
            Number(), Number(), Number(), Number(), int32_t(Random())};
  }
};

TEST(MenuYamlRoundTrip, GeneratedTreesComeBackByteForByte) {
  Generator g{std::mt19937(15)};
  for (int round = 0; round < 25; ++round) {
    std::unique_ptr<Menu> root(g.NewMenu());
    g.Fill(root.get(), 1);
    std::string bytes = Written(g.Settings(), root.get());
    ASSERT_EQ(ThroughYaml(bytes, false), bytes) << "round " << round;
    ASSERT_EQ(ThroughYaml(bytes, true), bytes) << "round " << round;
  }
}

// Every byte value in every kind of text, the deepest tree, the widest
// values, and the empty tree.
TEST(MenuYamlRoundTrip, LimitsComeBackByteForByte) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  std::string noLf = every;
  noLf.erase(noLf.find('\n'), 1);
  std::unique_ptr<Menu> root(new Menu("", "", "", -32768, 32767));
  root->SetColours(-32768, 32767, -1, 256);
  CommandItem* all = new CommandItem(noLf.substr(0, 31).c_str(), noLf.substr(31, 81).c_str(), "\n\r\t\x01 ");
  for (size_t at = 0; at < noLf.size(); at += 97) all->AddLine(noLf.substr(at, 97).c_str());
  root->AddCommand(all);
  for (size_t at = 0; at < every.size(); at += 31) {
    Menu* sub = root->AddSubmenu(new Menu(noLf.substr(at % 200, 31).c_str(), "", every.substr(at, 31).c_str(), 1, 4));
    sub->SetTitle(noLf.substr((at + 7) % 200, 31).c_str());
  }
  Menu* level = static_cast<Menu*>(root->Entries[1]);
  for (int depth = 2; depth < MaxMenuDepth; ++depth) level = level->AddSubmenu(new Menu("", "", "", 1, 4));
  CommandItem* full = new CommandItem(" lead", "trail ", "");
  for (int i = 0; i < MaxLines; ++i) full->AddLine(i % 2 ? std::string(97, char(0xDB)).c_str() : "");
  level->AddCommand(full);
  DisplaySettingsRecord extremes = {-32768, 32767, 0, -1, 255, 256, 1, 2, 3, -32768, int32_t(0xFFFFFFFFu)};
  std::string bytes = Written(extremes, root.get());
  EXPECT_EQ(ThroughYaml(bytes, false), bytes);
  EXPECT_EQ(ThroughYaml(bytes, true), bytes);

  std::unique_ptr<Menu> empty(new Menu("", "", "", 1, 4));
  std::string plain = Written(DefaultDisplaySettings, empty.get());
  EXPECT_EQ(ThroughYaml(plain, false), plain);
}

// The reader's fuzz corpus: every file it reads whole comes back as the
// writer writes it, byte for byte when the writer made it.
TEST(MenuYamlRoundTrip, ReaderCorpus) {
  int whole = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QMX_MENU_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Loaded file = Read(bytes);
    if (file.Damaged) continue;
    ++whole;
    std::string rewritten = Written(file.Settings, file.Root.get());
    EXPECT_EQ(ThroughYaml(bytes, false), rewritten) << entry.path();
    EXPECT_EQ(ThroughYaml(rewritten, false), rewritten) << entry.path();
  }
  EXPECT_GT(whole, 0);
}

// ---- Layout -------------------------------------------------------------------------------

// Exported menus live in version control: the layout stays as it was (block
// mappings and lists indented by two, texts plain where YAML lets them be,
// quoted and escaped where it does not), and a number beyond what the editor
// sets is marked !as-is.
TEST(MenuYamlLayout, ExportedDocumentsKeepTheirLayout) {
  std::unique_ptr<Menu> root(new Menu("", "", "abc", 1, 4));
  root->SetTitle("MAIN MENU");
  root->SetColours(63, 63, 63, 15);
  CommandItem* item = new CommandItem("Editor", "Runs the editor", "");
  for (const char* line : {"a: b", "a:b", "ends:", "x #y", "x#y", "-x", "- x", " lead", "trailing ", "@echo off",
                           "C:\\DOS\\EDIT.COM", "[x", "x]", "'q", "null", "Yes", "0x1F", "---", "a\tb",
                           "\x82t\x82", "\xFF", "\x1B[2J", "\\\\server\\share"})
    item->AddLine(line);
  root->AddCommand(item);
  root->AddCommand(new CommandItem("", "", ""));
  root->AddCommand(new CommandItem("", "", "pw"));
  Menu* sub = root->AddSubmenu(new Menu("Games", "", "", 10, 6));
  sub->SetTitle("GAMES");
  sub->SetColours(-1, 256, 0x1F, 4);
  sub->AddSubmenu(new Menu("Empty", "No entries", "", 76, 30));   // beyond column 75 and row 20
  sub->AddCommand(new CommandItem("#1", "", ""));
  DisplaySettingsRecord settings = DefaultDisplaySettings;
  settings.BlankDelay = int32_t(0xFFFFFFFFu);
  settings.FillChar = 999;
  const char* expected = R"(settings:
  new-menu-colours: {lines: 63, title: 63, text: 63, bar: 15}
  desktop-colours: {lines: 31, text: 31, fill: 31, dialogs: 79, help: 47}
  fill-character: !as-is 999
  blank-delay: !as-is 4294967295
menu:
  coded-password: 03,40,B6,9A
  title: MAIN MENU
  column: 1
  row: 4
  colours: {lines: 63, title: 63, text: 63, bar: 15}
  entries:
    - name: Editor
      description: Runs the editor
      lines:
        - "a: b"
        - a:b
        - "ends:"
        - "x #y"
        - x#y
        - -x
        - "- x"
        - " lead"
        - "trailing "
        - "@echo off"
        - C:\DOS\EDIT.COM
        - "[x"
        - x]
        - "'q"
        - "null"
        - "Yes"
        - "0x1F"
        - ---
        - "a\tb"
        - été
        - "\xa0"
        - "\x1b[2J"
        - \\server\share
    - divider
    - name: ""
      coded-password: 02,21,43
    - name: Games
      title: GAMES
      column: 10
      row: 6
      colours: {lines: !as-is -1, title: !as-is 256, text: 31, bar: 4}
      entries:
        - name: Empty
          description: No entries
          column: !as-is 76
          row: !as-is 30
          colours: {lines: 0, title: 0, text: 0, bar: 0}
          entries: []
        - name: "#1"
)";
  std::string document = MenuYamlExport(settings, root.get(), false);
  EXPECT_EQ(document, expected);
  EXPECT_EQ(Imported(document), Written(settings, root.get()));
}

// ---- Passwords ---------------------------------------------------------------------------

TEST(MenuYamlPasswords, CodedUnlessAskedAndEitherFormImports) {
  std::unique_ptr<Menu> root(new Menu("", "", "", 1, 4));
  root->AddCommand(new CommandItem("Payroll", "", "Secret7"));
  std::string coded = MenuYamlExport(DefaultDisplaySettings, root.get(), false);
  std::string clear = MenuYamlExport(DefaultDisplaySettings, root.get(), true);
  EXPECT_EQ(coded.find("Secret7"), std::string::npos) << coded;
  EXPECT_NE(coded.find(std::string("coded-password: ") + EncodeCodedLine("Secret7")), std::string::npos) << coded;
  EXPECT_NE(clear.find("password: Secret7"), std::string::npos) << clear;
  EXPECT_EQ(Imported(coded), Imported(clear));
  EXPECT_EQ(Imported(coded), Written(DefaultDisplaySettings, root.get()));
}

// ---- Documents as a person writes them -----------------------------------------------

TEST(MenuYamlDocuments, DefaultsGlyphsEscapesAndNumberForms) {
  // Left out: the settings are the defaults, a menu takes the new-menu
  // colours, column 1 and row 4, and texts are empty.
  std::unique_ptr<Menu> expected(new Menu("", "", "", 1, 4));
  expected->SetColours(1, 2, 3, 4);
  expected->AddCommand(new CommandItem("\x01 \x02\xB1", "", "pw"));
  Menu* sub = expected->AddSubmenu(new Menu("Sub", "", "", 10, 6));
  sub->SetColours(1, 2, 0x1F, 4);
  sub->AddCommand(new CommandItem("", "", ""));
  sub->AddCommand(new CommandItem("2024", "yes", ""));
  DisplaySettingsRecord settings = DefaultDisplaySettings;
  settings.DefaultMenuLines = 1, settings.DefaultMenuTitle = 2, settings.DefaultMenuText = 3;
  settings.DefaultMenuBar = 4, settings.FillChar = 0xB2;
  const char* document = R"(
settings:
  new-menu-colours: {lines: 1, title: 2, text: 3, bar: 4}
  fill-character: "▓"
menu:
  entries:
    - name: "\x01 ☻▒"
      password: pw
    - name: Sub
      column: 0xA
      row: +6
      colours: {text: 0x1f}
      entries:
        - divider
        - {name: 2024, description: yes}
)";
  MenuYamlError error;
  EXPECT_EQ(Imported(document, &error), Written(settings, expected.get())) << error.Message;
}

// What the converter refuses, and where it says the fault is (line and
// column from 1). The command's own table, with the folder left as it was,
// is in tests/e2e/menu_command.sh.
TEST(MenuYamlDocuments, FaultsAreFoundWhereTheyAre) {
  struct Case { const char* document; int line, column; const char* message; };
  const Case cases[] = {
      {"menu: {entries: [divider]}\nsettings: [", 2, 1, "not valid YAML: "},
      {"menu:\n  entries:\n    - name: 中\n", 3, 13, "'name' holds U+4E2D, which code page 437 does not have"},
      {"menu:\n  entries:\n    - name: a\n      name: b\n", 4, 7, "'name' is given twice"},
      {"menu:\n  colours: {lines: 1, shade: 2}\n", 2, 23, "unknown field 'shade' in 'colours'"},
      {"menu:\n  entries:\n    - name: x\n      title: T\n", 4, 14,
       "'title' is a field of submenus: an entry with 'entries' is one"},
      {"menu:\n  column: 40000\n", 2, 11, "'column' must be between -32768 and 32767"},
      {"menu:\n  column: '4'\n", 2, 11, "'column' must be a number"},
      {"menu:\n  description:\n", 2, 3, "'description' must be a text (\"\" for an empty one)"},
      {"menu: {}\n---\nmenu: {}\n", 2, 1, "more than one document"},
      {"---\n, d1", 2, 1, "more than one document"},   // yaml-cpp's own LoadAll never ends on it
      {", d1", 1, 1, "the document must be a mapping of fields"},
      {"# only a comment\n", 0, 0, "the document is empty"},
      {"settings: {}\n", 1, 1, "the document has no 'menu'"},
      {"", 0, 0, "the document is empty"},
  };
  for (const Case& c : cases) {
    MenuYamlError error;
    EXPECT_EQ(Imported(c.document, &error), "") << c.document;
    EXPECT_EQ(error.Line, c.line) << c.document;
    EXPECT_EQ(error.Column, c.column) << c.document;
    EXPECT_EQ(error.Message.substr(0, strlen(c.message)), c.message) << c.document;
  }
}

// Numbers the editor cannot set are refused where they are, with the range
// (a window's place depends on its size: frame and shadow stay on the
// desktop); written !as-is they are kept, within what the file holds.
TEST(MenuYamlDocuments, NumbersStayWithinWhatTheEditorSets) {
  const char* keep = " (write !as-is ";
  struct Case { const char* document; int line, column; std::string message; };
  const Case cases[] = {
      {"menu:\n  colours: {bar: -1}\n", 2, 18, std::string("'bar' must be between 0 and 255") + keep + "-1"},
      {"settings:\n  desktop-colours: {help: 300}\n", 2, 27, std::string("'help' must be between 0 and 255") + keep},
      {"settings:\n  fill-character: 999\n", 2, 19, std::string("'fill-character' must be between 0 and 255") + keep},
      {"settings:\n  blank-delay: 2147483648\n", 2, 16, std::string("'blank-delay' must be between 0 and 2147483647") + keep},
      {"settings:\n  blank-delay: -1\n", 2, 16, "'blank-delay' must be between 0 and 4294967295"},
      {"settings:\n  blank-delay: 99999999999999999999\n", 2, 16, "'blank-delay' must be between 0 and 4294967295"},
      {"menu:\n  column: -5\n", 2, 11, "'column' must be between 1 and 75 for the menu's window and its shadow to fit in columns 1-80" + std::string(keep)},
      {"menu:\n  title: Twenty-one characters\n  column: 55\n", 3, 11, "'column' must be between 1 and 54"},
      {"menu:\n  row: 19\n  entries: [divider, divider]\n", 2, 8, "'row' must be between 4 and 18 for the menu's window and its shadow to fit in rows 4-24"},
      {"menu:\n  entries:\n    - {name: Sub, row: 3, entries: []}\n", 3, 24, "'row' must be between 4 and 20"},
      {"menu:\n  row: !as-is 40000\n", 2, 8, "'row' must be between -32768 and 32767"},
  };
  for (const Case& c : cases) {
    MenuYamlError error;
    EXPECT_EQ(Imported(c.document, &error), "") << c.document;
    EXPECT_EQ(error.Line, c.line) << c.document;
    EXPECT_EQ(error.Column, c.column) << c.document;
    EXPECT_EQ(error.Message.substr(0, c.message.size()), c.message) << c.document;
  }
  std::unique_ptr<Menu> expected(new Menu("", "", "", -5, 30));
  expected->SetColours(63, 63, 63, 300);
  DisplaySettingsRecord settings = DefaultDisplaySettings;
  settings.FillChar = 999, settings.BlankDelay = int32_t(0xFFFFFFFFu);
  MenuYamlError error;
  EXPECT_EQ(Imported("settings: {fill-character: !as-is 999, blank-delay: !as-is 4294967295}\n"
                     "menu: {column: !as-is -5, row: !as-is 30, colours: {bar: !as-is 300}}\n",
                     &error),
            Written(settings, expected.get()))
      << error.Message;
}

// A message is one line of printable text whatever bytes the document
// holds: control characters (C1 ones too) and bytes that are not UTF-8 are
// escaped, in the converter's faults and in the parser's.
TEST(MenuYamlDocuments, MessagesAreOneLineOfPrintableText) {
  struct Case { std::string document, message; };
  const Case cases[] = {
      {"menu: {\"a\\x01b\": 1}\n", "unknown field 'a\\x01b' in a menu"},
      {"menu: {\"a\\nb\\u0085\": 1}\n", "unknown field 'a\\x0Ab\\x85' in a menu"},
      {"menu: {a\xE9: 1}\n", "unknown field 'a\\xE9' in a menu"},
      {"menu: {title: \"\\\x1B[2J\"}\n", "not valid YAML: "},
  };
  for (const Case& c : cases) {
    MenuYamlError error;
    EXPECT_EQ(Imported(c.document, &error), "") << c.document;
    EXPECT_EQ(error.Message.substr(0, c.message.size()), c.message) << c.document;
    for (unsigned char byte : error.Message) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << error.Message;
  }
}

// A document libyaml refuses is read by yaml-cpp: a fault is told at the
// same place and in the same words whichever read it (a comment holding a
// byte that is not UTF-8 sends a document to yaml-cpp alone). Places are
// where a node starts (its anchor, tag, quote, block indicator), columns
// counted in bytes.
TEST(MenuYamlDocuments, FaultsAreToldAlikeByEitherParser) {
  const char* documents[] = {
      "menu: {title: \"\xC3\xA9\xC3\xA9\", bad: 1}\n",
      "menu:\n  column: !foo 4\n",
      "menu:\n  title: &a x\n  name: *a\n  row: &r [1]\n",
      "menu:\n  title: |\n    x\n",
      "menu:\n  entries:\n    - &e {name: x}\n    - *e\n    - 5\n",
      "menu:\n  entries:\n    - {name: 'it''s', title: T}\n",
      "menu: {}\n---\nmenu: {}\n",
  };
  for (const char* document : documents) {
    MenuYamlError fast, slow;
    EXPECT_EQ(Imported(document, &fast), "") << document;
    EXPECT_EQ(Imported(std::string(document) + "# \xFF\n", &slow), "") << document;
    EXPECT_EQ(fast.Message, slow.Message) << document;
    EXPECT_EQ(fast.Line, slow.Line) << document;
    EXPECT_EQ(fast.Column, slow.Column) << document;
  }
}

// A document that is not UTF-8 is read by yaml-cpp alone, which takes
// this one (it skips a directive it does not know); another parser once
// scanned such a directive line for ever.
TEST(MenuYamlDocuments, DirectiveOfBytesThatAreNotUtf8) {
  MenuYamlError error;
  EXPECT_NE(Imported("%\xA3\nmenu: {}\n", &error), "") << error.Message;
}

// A menu before the settings still takes the new-menu colours they give.
TEST(MenuYamlDocuments, MenusBeforeTheSettingsTakeTheirColours) {
  std::unique_ptr<Menu> expected(new Menu("", "", "", 1, 4));
  expected->SetColours(1, 2, 3, 9);
  expected->AddSubmenu(new Menu("Sub", "", "", 1, 4))->SetColours(5, 2, 3, 4);
  DisplaySettingsRecord settings = DefaultDisplaySettings;
  settings.DefaultMenuLines = 1, settings.DefaultMenuTitle = 2, settings.DefaultMenuText = 3;
  settings.DefaultMenuBar = 4;
  MenuYamlError error;
  EXPECT_EQ(Imported("menu:\n  colours: {bar: 9}\n  entries:\n    - {name: Sub, colours: {lines: 5}, entries: []}\n"
                     "settings:\n  new-menu-colours: {lines: 1, title: 2, text: 3, bar: 4}\n",
                     &error),
            Written(settings, expected.get()))
      << error.Message;
}

// Aliases may repeat entries; a menu that holds itself ends at the nesting
// limit, and a tree that grows by repetition at the size limit.
std::string Repeated(int level) {
  if (level == 0) return "&l0 {name: x}";
  std::string self = "l" + std::to_string(level), below = "*l" + std::to_string(level - 1);
  std::string out = "&" + self + " {entries: [" + Repeated(level - 1);
  for (int i = 1; i < MaxEntries; ++i) out += ", " + below;
  return out + "]}";
}

TEST(MenuYamlDocuments, AliasesCannotMakeEndlessTrees) {
  MenuYamlError error;
  EXPECT_EQ(Imported("menu: &m {entries: [*m]}\n", &error), "");
  EXPECT_EQ(error.Message, "menus nested more than 200 deep");
  EXPECT_NE(Imported("menu: " + Repeated(2) + "\n", &error), "") << error.Message;
  EXPECT_EQ(Imported("menu: " + Repeated(6) + "\n", &error), "");
  EXPECT_EQ(error.Message, "more than 1000000 entries and command lines in all");
}

}  // namespace
