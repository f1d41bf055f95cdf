// The menu file picker (F9): the folder's menu files as DOS shows them, the
// start index, loading a file through the main cycle, Space for a new name,
// the names refused, and what a load keeps and clears.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "support/desktop_support.h"
#include "support/navigator_support.h"
#include "support/saved_menu.h"
#include "tui/keyboard.h"

namespace {

constexpr int ListLeft = 33, ListTop = 6;   // first item cell
constexpr uint8_t ListBar = (~0x4F) & 0x7F;
const char ListStatus[] =
    "Highlight the menu to load, ENTER to accept, SPACE for new, ESC to cancel";
const char NameStatus[] = "Input a name for the new menu file, press ESCAPE to cancel";

// The names the list shows, top to bottom.
std::vector<std::string> ListShown() {
  std::vector<std::string> names;
  for (int row = ListTop; row < ListTop + 16; ++row) {
    std::string text = ScreenText(row, ListLeft, ListLeft + 12);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) break;
    names.push_back(text);
  }
  return names;
}

// The list row showing the bar, -1 for none.
int ListBarRow() {
  for (int r = 0; r < 16; ++r)
    if (ScreenAttr(ListLeft, ListTop + r) == ListBar) return r;
  return -1;
}

// A root menu with one command item of this name.
Menu* OneItem(const char* name) { return ItemMenu("", {name}); }

int Beeps() {
  int n = 0;
  for (const ScriptTone& t : ScriptTones()) n += t.Frequency == 670;
  return n;
}

class MenuFilePickerTest : public ::testing::Test {
 protected:
  // LOCAL.MNU and ADMIN.MNU, test.mnu in lower case on the host, and what
  // DOS does not list: a folder named like a menu file, a long name, a
  // hidden file, another extension.
  void MixedFolder() {
    WriteMenuFile(station.Folder, "ADMIN.MNU", OneItem("Admin"));
    WriteMenuFile(station.Folder, "test.mnu", OneItem("Test"));
    WriteMenuFile(station.Folder, "LONGNAME1.MNU", OneItem("Long"));
    WriteMenuFile(station.Folder, ".HIDDEN.MNU", OneItem("Hidden"));
    WriteMenuFile(station.Folder, "OTHER.TXT", OneItem("Other"));
    std::filesystem::create_directory(station.Folder.Path() + "/DIR.MNU");
    station.Load(OneItem("Local"));
  }

  // Space, then the keys of the prompt.
  void NewName(const std::string& typed) {
    ScriptKey(KeyF9);
    ScriptKey(' ');
    ScriptText(typed.c_str());
    ScriptKey(KeyEnter);
  }

  Station station;
};

TEST_F(MenuFilePickerTest, ListsTheMenuFilesSortedWithTheLoadedOneHighlighted) {
  MixedFolder();
  ScriptKey(KeyF9);
  ScriptDo([] {
    EXPECT_EQ(ListShown(), (std::vector<std::string>{"ADMIN.MNU", "LOCAL.MNU", "TEST.MNU"}));
    EXPECT_EQ(ListBarRow(), 1);
    EXPECT_EQ(MessageLine(), ListStatus);
    EXPECT_EQ(ScreenChar(32, 5), 0xDA);
    EXPECT_EQ(ScreenChar(46, 22), 0xD9);
  });
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "TEST.MNU");
  EXPECT_STREQ(RootMenu->Entries[0]->Name, "Test");
  EXPECT_EQ(ScreenText(2, 37, 44), "TEST.MNU");
}

// The file picked is the host's test.mnu; saving it replaces that file
// rather than adding a second name beside it.
TEST_F(MenuFilePickerTest, APickedLowerCaseFileIsSavedUnderItsHostName) {
  MixedFolder();
  ScriptKey(KeyF9);
  ScriptKey(KeyEnd);
  ScriptKey(KeyEnter);
  ScriptKey(KeyAltC);
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  std::vector<std::string> names = station.Folder.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "TEST.MNU"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "test.mnu"), 1);
  EXPECT_EQ(ReadSavedMenu(station.Folder, "test.mnu").Root->Count, 0);
}

TEST_F(MenuFilePickerTest, ALoadedNameInLowerCaseIsFoundAndEscapeChangesNothing) {
  MixedFolder();
  ScriptKey(KeyF9);
  ScriptDo([] { EXPECT_EQ(ListBarRow(), 2); });
  ScriptKey(KeyEsc);
  EXPECT_EQ(RunQuinmox({"-Mtest.mnu"}), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "test.mnu");
  EXPECT_STREQ(RootMenu->Entries[0]->Name, "Test");
  EXPECT_EQ(ExitAction, ExitNone);
  EXPECT_EQ(MessageLine(), "About Test");
}

TEST_F(MenuFilePickerTest, MoreThanSixteenFilesScroll) {
  for (int i = 0; i < 20; ++i)
    WriteMenuFile(station.Folder, "M" + std::to_string(100 + i) + ".MNU",
                  OneItem(("Menu " + std::to_string(i)).c_str()));
  station.Load(OneItem("Local"));
  ScriptKey(KeyF9);
  ScriptDo([] {
    EXPECT_EQ(ListShown().front(), "LOCAL.MNU");
    EXPECT_EQ(ListShown().back(), "M114.MNU");
    EXPECT_EQ(ScreenChar(46, 5), 0x1E);
  });
  ScriptKey(KeyEnd);
  ScriptDo([] { EXPECT_EQ(ListShown().back(), "M119.MNU"); });
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(RootMenu->Entries[0]->Name, "Menu 19");
}

TEST_F(MenuFilePickerTest, NewNamesGetTheExtensionRuleAndUpperCase) {
  struct Case { const char* Typed; const char* Name; } cases[] = {
      {"sales", "SALES.MNU"}, {"sales.dat", "SALES.DAT"}, {"abcdefgh", "ABCDEFGH.MNU"},
      {"a1_$~", "A1_$~.MNU"}, {"admin", "ADMIN.MNU"}, {"sp ace", "SP ACE.MNU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    station.Load(OneItem("Local"));
    WriteMenuFile(station.Folder, "ADMIN.MNU", OneItem("Admin"));
    NewName(c.Typed);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_STREQ(MenuFileName, c.Name);
    bool existing = std::string(c.Name) == "ADMIN.MNU";
    EXPECT_EQ(RootMenu->Count, existing ? 1 : 0);
  }
}

TEST_F(MenuFilePickerTest, ThePromptShowsTheCurrentNameAndEscapeKeepsEverything) {
  station.Load(OneItem("Local"));
  ScriptKey(KeyF9);
  ScriptKey(' ');
  ScriptDo([] {
    EXPECT_EQ(ScreenText(12, 17, 39), "New Menu = LOCAL.MNU   ");
    EXPECT_EQ(MessageLine(), NameStatus);
    EXPECT_EQ(ScreenChar(15, 11), 0xDA);
    EXPECT_EQ(ScreenChar(65, 13), 0xD9);
  });
  ScriptText("other");
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "LOCAL.MNU");
  EXPECT_EQ(RootMenu->Count, 1);
  EXPECT_EQ(ScreenText(12, 17, 27), "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1");
}

// Every refusal beeps, keeps the prompt with the typed text, and says why on
// the message line; nothing is loaded.
TEST_F(MenuFilePickerTest, RefusedNamesKeepThePromptAndSayWhy) {
  const std::string folder = "Type a file name only: menu files stay in the program folder";
  const std::string stops = "A DOS file name holds one full stop at most";
  const std::string empty = "The name is empty: type a name of up to 8 characters";
  const std::string tooLong = "Too long for DOS: up to 8 characters, a full stop, 3 more";
  auto device = [](const char* name) { return std::string(name) + " is the name of a DOS device, not of a file"; };
  auto character = [](const char* c) { return std::string("A DOS file name cannot hold the character ") + c; };
  struct Case { const char* Typed; std::string Why; } cases[] = {
      {"a:b", folder},         {"c:x.mnu", folder},      {"..\\x", folder},
      {"sub\\x", folder},      {"x/y", folder},          {"..", stops},
      {"a.b.c", stops},        {".mnu", empty},          {"abcdefghij", tooLong},
      {"abcdefghi.mn", tooLong}, {"sales.mnux", tooLong},
      {"sales.", "Type an extension after the full stop, or leave it out"},
      {"con", device("CON.MNU")}, {"NUL.MNU", device("NUL.MNU")}, {"com1", device("COM1.MNU")},
      {"lpt2.txt", device("LPT2.TXT")}, {"*.mnu", character("*")}, {"x?", character("?")},
      {"a+b", character("+")},  {"\x82t", character("\x82")}, {"a\tb", character("\t")},
      {"tools", "TOOLS.MNU is a folder, not a menu file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    station.Load(OneItem("Local"));
    std::filesystem::create_directory(station.Folder.Path() + "/tools.mnu");
    ScriptKey(KeyF9);
    ScriptKey(' ');
    ScriptText(c.Typed);
    ScriptKey(KeyEnter);
    ScriptDo([&] {
      EXPECT_EQ(Beeps(), 1);
      EXPECT_EQ(ScreenText(12, 17, 27 + int(strlen(c.Typed))), "New Menu = " + std::string(c.Typed));
      EXPECT_EQ(MessageLine(), c.Why);
    });
    ScriptKey(KeyEsc);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_STREQ(MenuFileName, "LOCAL.MNU");
    EXPECT_EQ(RootMenu->Count, 1);
  }
}

// A name the list shows can be typed as well: the list and the prompt allow
// the same characters, and both reach the same file.
TEST_F(MenuFilePickerTest, ANameTheListShowsCanBeTyped) {
  WriteMenuFile(station.Folder, "sp ace.mnu", OneItem("Spaced"));
  station.Load(OneItem("Local"));
  ScriptKey(KeyF9);
  ScriptDo([] { EXPECT_EQ(ListShown(), (std::vector<std::string>{"LOCAL.MNU", "SP ACE.MNU"})); });
  ScriptKey(KeyEsc);
  NewName("sp ace");
  ScriptKey(KeyAltC);
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "SP ACE.MNU");
  EXPECT_EQ(station.Folder.Names(), (std::vector<std::string>{"LOCAL.MNU", "SP ACE.BAK", "sp ace.mnu"}));
  EXPECT_EQ(ReadSavedMenu(station.Folder, "sp ace.mnu").Root->Count, 0);
}

TEST_F(MenuFilePickerTest, AnEmptyNameIsRefusedAndCanBeMended) {
  station.Load(OneItem("Local"));
  ScriptKey(KeyF9);
  ScriptKey(' ');
  ScriptKey(KeyCtrlDel);
  ScriptKey(KeyEnter);   // would be ".MNU"
  ScriptText("fresh");
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "FRESH.MNU");
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(MenuFilePickerTest, WithoutMenuFilesF9DoesNothing) {
  station.Boot();   // no menu file: an empty LOCAL.MNU in memory
  std::string before;
  // Rows 4-24: the message line's one-time "New menu file" notice goes at
  // the next pass whatever the key.
  auto desktop = [] {
    std::string rows;
    for (int row = 4; row <= 24; ++row) rows += ScreenRow(row);
    return rows;
  };
  ScriptDo([&] { before = desktop(); });
  ScriptKey(KeyF9);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(desktop(), before);
  EXPECT_STREQ(MenuFileName, "LOCAL.MNU");
  EXPECT_EQ(ExitAction, ExitNone);
}

// Space and Enter reload the file from disk: unsaved changes, the clipboard
// and the open submenus go; the loaded file's settings and places come.
TEST_F(MenuFilePickerTest, ALoadStartsAsAFreshStartOnTheFile) {
  Menu* root = ItemMenu("", {"Keep"});
  root->AddSubmenu(Placed(ItemMenu("Tools", {"One"}), 30, 10));
  DisplaySettingsRecord look = DefaultDisplaySettings;
  look.FillChar = 0xB0;
  look.DesktopFill = 0x2E;
  WriteMenuFile(station.Folder, "LOCAL.MNU", root, look);
  station.Boot();
  ScriptKey(KeyAltC);     // "Keep" to the clipboard, unsaved
  ScriptKey(KeyEnter);    // into Tools
  NewName("");            // the current name, as typed first: reload
  ScriptKey(KeyAltP);     // the clipboard is empty now
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "LOCAL.MNU");
  ASSERT_EQ(RootMenu->Count, 2);
  EXPECT_STREQ(RootMenu->Entries[0]->Name, "Keep");
  EXPECT_EQ(Clipboard.Kind, 0);
  EXPECT_TRUE(ActiveFrame(RootMenu));                 // Tools is not reopened
  EXPECT_EQ(BarOn(RootMenu, TestBar), 0);
  EXPECT_EQ(ScreenChar(60, 20), 0xB0);
  EXPECT_EQ(ScreenAttr(60, 20), 0x2E);
  EXPECT_EQ(MenuPath[0], 0);
}

TEST_F(MenuFilePickerTest, ANewFileKeepsTheClipboardAndStartsEmptyInDefaults) {
  DisplaySettingsRecord look = DefaultDisplaySettings;
  look.FillChar = 0xB0;
  WriteMenuFile(station.Folder, "LOCAL.MNU", ItemMenu("", {"Keep", "Other"}), look);
  station.Boot();
  ScriptKey(KeyAltC);
  NewName("fresh");
  ScriptKey(KeyAltP);     // the clipped entry goes into the new root
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "FRESH.MNU");
  EXPECT_EQ(ScreenChar(60, 20), 0xB1);
  SavedMenu saved = ReadSavedMenu(station.Folder, "FRESH.MNU");
  ASSERT_TRUE(saved.Root);
  ASSERT_EQ(saved.Root->Count, 1);
  EXPECT_STREQ(saved.Root->Entries[0]->Name, "Keep");
  EXPECT_EQ(saved.Settings.FillChar, 0xB1);
  EXPECT_EQ(ReadSavedMenu(station.Folder, "LOCAL.MNU").Root->Count, 2);
}

TEST_F(MenuFilePickerTest, ADamagedFileLoadsWhatCouldBeReadWithANotice) {
  station.Load(OneItem("Local"));
  std::string good = station.Folder.Read("LOCAL.MNU");
  station.Folder.Write("BROKEN.MNU", good.substr(0, good.size() - 3));
  ScriptKey(KeyF9);
  ScriptKey(KeyHome);     // BROKEN.MNU sorts first
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_STREQ(MenuFileName, "BROKEN.MNU");
  EXPECT_EQ(MessageLine(),
            "Menu file BROKEN.MNU is damaged: only the part that could be read is shown");
}

}  // namespace
