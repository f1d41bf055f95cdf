// The navigator's bar, highlight movement, letter search and editing keys,
// run on the scripted PC through the whole program.
#include "navigator/navigator.h"
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>
#include "menu/menu_file.h"
#include "support/desktop_support.h"
#include "support/faulty_files.h"
#include "support/navigator_support.h"
#include "tui/keyboard.h"

namespace {

const char MarkHint[] = "Highlight the place for the marked entry and press ALT+M to move it there";

class NavigatorTest : public ::testing::Test {
 protected:
  Station station;
};

std::string Names(const Menu* menu) {
  std::string out;
  for (int i = 0; i < menu->Count; i++) out += std::string(menu->Entries[i]->Name) + ",";
  return out;
}

TEST_F(NavigatorTest, BarColoursForHighlightRemovalDividerAndMark) {
  station.Load(Placed(ItemMenu("", {"Alpha", "", "Gamma"}), 10, 6));
  ScriptDo([] {
    const Menu* m = RootMenu;
    EXPECT_EQ(BarOn(m, TestBar), 0);
    EXPECT_EQ(ScreenAttr(10, 9), TestLines);   // frame cells beside the bar keep theirs
    EXPECT_EQ(ScreenAttr(10 + m->Width + 1, 9), TestLines);
    EXPECT_EQ(MessageLine(), "About Alpha");
  });
  ScriptKey(KeyDown);   // edit mode: onto the divider
  ScriptDo([] {
    EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
    EXPECT_TRUE(RowIn(RootMenu, 0, TestText));
    EXPECT_EQ(MessageLine(), "");
  });
  ScriptKey(KeyDown);
  ScriptDo([] {
    EXPECT_EQ(BarOn(RootMenu, TestBar), 2);
    EXPECT_TRUE(RowIn(RootMenu, 1, TestLines));   // the divider takes back its line colour
    EXPECT_EQ(ScreenChar(11, 10), 0xCD);
  });
  ScriptKey(KeyAltM);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(BarOn(RootMenu, TestMarkedBar), 2);
  EXPECT_EQ(BarOn(RootMenu, TestBar), -1);
}

TEST_F(NavigatorTest, UpAndDownWrapAndSkipDividersInRunModeOnly) {
  struct Case { bool run; std::vector<int> keys; int current; } cases[] = {
      {false, {KeyDown}, 1},
      {true, {KeyDown}, 2},
      {true, {KeyDown, KeyDown}, 0},
      {true, {KeyUp}, 2},
      {false, {KeyUp}, 4},
      {false, {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.run << " " << c.keys.size() << " " << c.keys[0]);
    station.Load(ItemMenu("", {"A", "", "B", "", ""}));
    for (int key : c.keys) ScriptKey(key);
    EXPECT_EQ(c.run ? station.Run() : station.Edit(), ScriptEnded);
    EXPECT_EQ(RootMenu->Current, c.current);
    EXPECT_EQ(BarOn(RootMenu, TestBar), c.current);
  }
}

TEST_F(NavigatorTest, InRunModeAMenuOfOneEntryAndDividersKeepsTheBar) {
  station.Load(ItemMenu("", {"", "Only", ""}));
  station.Folder.Write("LOCAL.BAT", CrLf({"REM ", "REM 0", "REM 1"}));
  ScriptKey(KeyDown);
  ScriptKey(KeyUp);
  ScriptKey(KeyUp);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_EQ(RootMenu->Current, 1);
  EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
}

TEST_F(NavigatorTest, FirstLetterSearch) {
  struct Case { bool run; const char* keys; int current; } cases[] = {
      {false, "b", 1}, {false, "bb", 0}, {false, "B", 1}, {false, "c", 2},
      {false, "cb", 0}, {false, "x", 0}, {false, "-", 0}, {true, "bbb", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    station.Load(ItemMenu("", {"Backup", "Basic", "Copy"}));
    ScriptText(c.keys);
    EXPECT_EQ(c.run ? station.Run() : station.Edit(), ScriptEnded);
    EXPECT_EQ(RootMenu->Current, c.current);
    EXPECT_EQ(BarOn(RootMenu, TestBar), c.current);
  }
}

TEST_F(NavigatorTest, EnterOnADividerDoesNothingInEitherMode) {
  Menu* sub = ItemMenu("Sub", {"x"});
  station.Load(WithEntries(ItemMenu("", {"Go", ""}), {sub}));
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
  EXPECT_TRUE(ActiveFrame(RootMenu));

  // Run mode, the highlight put on the divider by the station state.
  station.Boot();
  station.Folder.Write("LOCAL.BAT", CrLf({"REM ", "REM 0", "REM 1", "ECHO"}));
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAT"));
}

TEST_F(NavigatorTest, EditModeEnterOpensSubmenusWithoutPasswordAndIgnoresItems) {
  Menu* tools = Placed(ItemMenu("Tools", {"Hammer"}, "secret"), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {tools, NewItem("Run", {"DIR"})}));
  ScriptKey(KeyEnter);
  ScriptDo([] { EXPECT_TRUE(ActiveFrame(SubmenuAt(RootMenu, 0))); });
  ScriptKey(KeyEsc);
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_EQ(RootMenu->Current, 1);
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAT"));
}

TEST_F(NavigatorTest, EscapeAtTheRootAndAltXByMode) {
  station.Load(ItemMenu("", {"A"}));
  ScriptKey(KeyEsc);
  ScriptKey(KeyAltX);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));

  station.Boot();
  ScriptKey(KeyEsc);
  ScriptDo([] { EXPECT_TRUE(ActiveFrame(RootMenu)); });
  ScriptKey(KeyAltX);
  EXPECT_EQ(station.Edit(), 1);
  EXPECT_NE(ScriptStdout().find("Normal program termination."), std::string::npos);
}

TEST_F(NavigatorTest, AltXEndsFromASubmenuGivingBackEveryWindow) {
  Menu* sub = Placed(ItemMenu("Sub", {"x"}), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {sub}));
  ScriptKey(KeyEnter);
  ScriptKey(KeyAltX);
  EXPECT_EQ(station.Edit(), 1);
}

// Keys that need no mark do nothing while one is set; Up and Down still move.
TEST_F(NavigatorTest, MarkedEntryRefusesEditingKeysThenMovesOnSecondAltM) {
  Menu* sub = Placed(ItemMenu("Sub", {"x"}), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {sub, NewItem("Cmd"), NewItem("Two")}));
  for (int key : {KeyAltM, KeyEnter, KeyAltD, KeyDown, KeyDel, KeyAltC, KeyAltP, KeyF10, KeySpace,
                  KeyIns, KeyAltI, KeyAltE})
    ScriptKey(key);
  ScriptDo([] {
    EXPECT_EQ(Names(RootMenu), "Sub,Cmd,Two,");
    // No dialog asked for anything: the line still says how to move the mark.
    EXPECT_EQ(MessageLine(), MarkHint);
    EXPECT_EQ(SubmenuAt(RootMenu, 0)->SavedBackground, nullptr);   // never opened
    EXPECT_EQ(Clipboard.Entry, nullptr);
    EXPECT_EQ(BarOn(RootMenu, TestMarkedBar), 1);
  });
  ScriptKey(KeyAltM);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(Names(RootMenu), "Cmd,Sub,Two,");
  EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
  EXPECT_EQ(MessageLine(), "");   // the entry's description again
  EXPECT_EQ(ScreenText(RootMenu->Row + 3, RootMenu->Column + 2, RootMenu->Column + 4), "Cmd");
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAK"));   // F10 was refused
}

// F1, F4 and Alt+B open their screens while an entry is marked; Alt+X ends.
TEST_F(NavigatorTest, HelpTitleBlankDelayAndAltXStillWorkWhileAnEntryIsMarked) {
  station.Load(ItemMenu("", {"A", "B"}));
  ScriptKey(KeyAltM);
  ScriptKey(KeyF1);
  ScriptDo([] { EXPECT_EQ(ScreenText(5, 11, 17), "Ostreva"); });
  ScriptKey(KeyEsc);
  ScriptKey(KeyF4);
  ScriptDo([] { EXPECT_EQ(ScreenText(12, 17, 23), "Title ="); });
  ScriptKey(KeyEsc);
  ScriptKey(KeyAltB);
  ScriptDo([] { EXPECT_EQ(ScreenText(12, 22, 34), "Blank Delay ="); });
  ScriptKey(KeyEsc);
  ScriptDo([] { EXPECT_EQ(BarOn(RootMenu, TestMarkedBar), 0); });
  ScriptKey(KeyAltX);
  EXPECT_EQ(station.Edit(), 1);
}

TEST_F(NavigatorTest, EscapeDropsTheMarkAndAltMTwiceInPlaceKeepsTheOrder) {
  Menu* sub = Placed(ItemMenu("Sub", {"p", "q"}), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {sub}));
  for (int key : {KeyEnter, KeyAltM, KeyEsc, KeyEnter}) ScriptKey(key);
  ScriptDo([] { EXPECT_EQ(BarOn(SubmenuAt(RootMenu, 0), TestBar), 0); });
  ScriptKey(KeyAltM);
  ScriptKey(KeyAltM);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  Menu* open = SubmenuAt(RootMenu, 0);
  EXPECT_EQ(Names(open), "p,q,");
  EXPECT_EQ(BarOn(open, TestBar), 0);
}

TEST_F(NavigatorTest, ClipPasteAndDeleteKeepTheHighlightInsideTheList) {
  station.Load(ItemMenu("", {"A", "B", "C"}));
  ScriptKey(KeyDown);
  ScriptKey(KeyDown);
  ScriptKey(KeyAltC);
  ScriptDo([] {
    EXPECT_EQ(Names(RootMenu), "A,B,");
    EXPECT_EQ(RootMenu->Current, 1);
    EXPECT_EQ(BarOn(RootMenu, TestBar), 1);
    EXPECT_STREQ(Clipboard.Entry->Name, "C");
  });
  ScriptKey(KeyAltP);
  ScriptDo([] {
    EXPECT_EQ(Names(RootMenu), "A,B,C,");
    EXPECT_EQ(RootMenu->Current, 1);
    EXPECT_EQ(Clipboard.Entry, nullptr);
  });
  for (int key : {KeyDown, KeyDel, KeyDel, KeyDel}) ScriptKey(key);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(RootMenu->Count, 0);
  EXPECT_EQ(RootMenu->Current, 0);
  EXPECT_EQ(MessageLine(), "");
  EXPECT_EQ(RootMenu->Height, 0);
}

TEST_F(NavigatorTest, DeleteTakesOnlyItemsAndAltDOnlySubmenus) {
  Menu* sub = ItemMenu("Sub", {"x"});
  station.Load(WithEntries(ItemMenu("", {}), {sub, NewItem("Item")}));
  for (int key : {KeyDel, KeyDown, KeyAltD}) ScriptKey(key);
  ScriptDo([] { EXPECT_EQ(Names(RootMenu), "Sub,Item,"); });
  for (int key : {KeyUp, KeyAltD}) ScriptKey(key);
  ScriptDo([] { EXPECT_EQ(Names(RootMenu), "Item,"); });
  ScriptKey(KeyDel);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(RootMenu->Count, 0);
}

TEST_F(NavigatorTest, EmptySubmenuShowsNoBarTakesAPasteAndClosesWithEscape) {
  Menu* empty = Placed(ItemMenu("Empty", {}), 30, 10);
  station.Load(WithEntries(ItemMenu("", {}), {empty, NewItem("X", {}, "Info of X")}));
  for (int key : {KeyDown, KeyAltC, KeyEnter}) ScriptKey(key);
  ScriptDo([] {
    Menu* open = SubmenuAt(RootMenu, 0);
    EXPECT_TRUE(ActiveFrame(open));
    EXPECT_EQ(open->Height, 0);
    EXPECT_EQ(BarOn(open, TestBar), -1);
    EXPECT_EQ(ScreenAttr(open->Column + 1, open->Row + 3), TestLines);   // bottom edge
    EXPECT_EQ(MessageLine(), "");
  });
  ScriptKey(KeyAltP);
  ScriptDo([] {
    Menu* open = SubmenuAt(RootMenu, 0);
    EXPECT_EQ(Names(open), "X,");
    EXPECT_EQ(BarOn(open, TestBar), 0);
    EXPECT_EQ(MessageLine(), "Info of X");
  });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(RootMenu));
  EXPECT_EQ(Names(RootMenu), "Empty,");
}

// A place off the desktop read from the file is brought onto it when drawn,
// and that place is the one saved.
TEST_F(NavigatorTest, F10SavesTheEditedTreeWithTheWindowPlaceKeptOnTheDesktop) {
  station.Load(Placed(ItemMenu("", {"A", "B"}), -3, 1));
  for (int key : {KeyAltM, KeyDown, KeyAltM, KeyF10}) ScriptKey(key);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(station.Folder.Exists("LOCAL.BAK"));
  FILE* file = fopen((station.Folder.Path() + "/LOCAL.MNU").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ReadSettings(file);
  Menu* saved = ReadMenu(file);
  fclose(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Names(saved), "B,A,");
  EXPECT_EQ(saved->Column, 1);
  EXPECT_EQ(saved->Row, 4);
  delete saved;
}

TEST_F(NavigatorTest, F10FailureShowsANoticeOnceOnTheMessageLine) {
  station.Load(ItemMenu("", {"A", "B"}));
  BlockWrites(station.Folder, "LOCAL.$LK");   // the save lock
  ScriptKey(KeyF10);
  // (Run as root, the block is a folder at the lock's name, and the notice names it.)
  ScriptDo([] { EXPECT_EQ(MessageLine().substr(0, 34), "Unable to save menu file LOCAL.MNU"); });
  ScriptKey(KeyDown);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(MessageLine(), "About B");
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAK"));
}

// Another editor saved between the load and F10: the save is refused with
// a word, even after other keys; an F10 right after the refusal saves over.
TEST_F(NavigatorTest, F10RefusesToSaveOverAnotherEditorsSaveUntilPressedTwice) {
  station.Load(ItemMenu("", {"Mine"}));
  static Station* at = &station;
  ScriptDo([] { WriteMenuFile(at->Folder, "LOCAL.MNU", ItemMenu("", {"Theirs"})); });
  for (int key : {KeyF10, KeyDown, KeyF10}) ScriptKey(key);
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), "LOCAL.MNU changed since it was read here: not saved. F10 again saves over it");
  });
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  FILE* file = fopen((station.Folder.Path() + "/LOCAL.MNU").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ReadSettings(file);
  Menu* saved = ReadMenu(file);
  fclose(file);
  EXPECT_EQ(Names(saved), "Mine,");
  delete saved;
  EXPECT_NE(station.Folder.Read("LOCAL.BAK").find("Theirs"), std::string::npos);
}

// A menu file that is there but could not be read (an I/O error on each
// open, tried again five times: an editor does not wait for its folder as a
// station does) shows as an empty menu, with the host's reason, that F10
// never saves over.
TEST_F(NavigatorTest, F10NeverSavesOverAFileThatCouldNotBeRead) {
  station.Load(ItemMenu("", {"A"}));
  std::string before = station.Folder.Read("LOCAL.MNU");
  FaultRefuse(FileCall::Open, EIO, "LOCAL.MNU");
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), "LOCAL.MNU could not be read: input/output error (F10 will not save)");
    EXPECT_EQ(FaultCalls(FileCall::Open), 5) << "tries of the open";
  });
  for (int key : {KeyF10, KeyF10}) ScriptKey(key);
  ScriptDo([] { EXPECT_EQ(MessageLine(), "Not saved: LOCAL.MNU could not be read: input/output error"); });
  EXPECT_EQ(station.Edit(), ScriptEnded);
  FaultsOff();
  EXPECT_EQ(station.Folder.Read("LOCAL.MNU"), before);
  EXPECT_EQ(station.Folder.Names(), (std::vector<std::string>{"LOCAL.MNU"}));
}

// The message line and the clock as a thread of the test sees them at
// these moments (seconds from its start), while the program waits on a file;
// `during` runs at the first moment.
std::thread Sampler(std::vector<std::string>* rows, std::vector<double> at, void (*during)() = nullptr) {
  return std::thread([rows, at, during] {
    auto start = std::chrono::steady_clock::now();
    for (double moment : at) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(moment));
      rows->push_back(ScreenRow(2).substr(53, 24) + "|" + MessageLine());
      if (during && moment == at.front()) during();
    }
  });
}

// The program folder of a station on no disk of this machine, as a
// network's is: one in memory (/dev/shm). A call there may keep the program
// waiting, so every file work is watched from its start.
class InMemoryTemp {
 public:
  InMemoryTemp() : before_(getenv("TMPDIR") ? getenv("TMPDIR") : "") { setenv("TMPDIR", "/dev/shm", 1); }
  void Restore() { before_.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", before_.c_str(), 1); }

 private:
  std::string before_;
};

class SlowFolderTest : public ::testing::Test {
 protected:
  SlowFolderTest() { temp.Restore(); }
  InMemoryTemp temp;   // made first: the station's folder goes there
  Station station;
};

// A save that waits on a slow folder, or a start that reads the menu file
// from one: the message line says so within about a second, the clock of a
// drawn desktop goes on, and the program goes on when the folder answers.
TEST_F(SlowFolderTest, SlowFolderIsShownWhileTheProgramWaits) {
  station.Load(ItemMenu("", {"A", "B"}));
  FaultDelay(FileCall::Sync, 2.4);
  std::vector<std::string> rows;
  std::thread sampler;
  static std::vector<std::string>* seen = &rows;
  static std::thread* running = &sampler;
  ScriptDo([] { *running = Sampler(seen, {1.5, 2.2}); });
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  FaultsOff();
  sampler.join();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(25), "Waiting for the program folder ... (1 s)");
  EXPECT_EQ(rows[1].substr(25), "Waiting for the program folder ... (2 s)");
  EXPECT_NE(rows[0].substr(0, 24), rows[1].substr(0, 24)) << "the clock stood still";
  EXPECT_EQ(MessageLine(), "About A");
  EXPECT_TRUE(station.Folder.Exists("LOCAL.BAK"));

  rows.clear();
  station.Boot();
  FaultDelay(FileCall::Open, 1.6, "LOCAL.MNU");
  sampler = Sampler(&rows, {1.3});
  EXPECT_EQ(station.Edit(), ScriptEnded);
  FaultsOff();
  sampler.join();
  EXPECT_EQ(rows.at(0).substr(25), "Waiting for the program folder ... (1 s)");
  EXPECT_EQ(MessageLine(), "About A");
}

// A second saver holds the lock past the wait: the message line says that
// another save is in progress while the clock goes on; the failure's notice
// names the holder's user and process, comes with the error tone and stays
// while the key typed during the wait is acted on, until a key typed after
// it.
TEST_F(NavigatorTest, LockWaitIsShownAndItsFailureStaysUntilTheNextKey) {
  station.Load(ItemMenu("", {"A", "B", "C"}));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    FILE* lock = DosLockFile("LOCAL.$LK", 1000);
    if (write(ready[1], lock ? "1" : "0", 1) != 1) _exit(1);
    sleep(12);
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, '1');
  std::vector<std::string> rows;
  std::thread sampler;
  static std::vector<std::string>* seen = &rows;
  static std::thread* running = &sampler;
  ScriptDo([] {
    ScriptClearTones();
    *running = Sampler(seen, {1.5, 2.5}, [] { ScriptTypeAhead({KeyDown}); });
  });
  static std::string refused;
  passwd* user = getpwuid(geteuid());
  refused = "Unable to save menu file LOCAL.MNU: locked by " + (user ? std::string(user->pw_name) : "?") + " (pid " +
            std::to_string(holder) + ") for 10 s";
  ScriptKey(KeyF10);
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), refused) << "after the key typed during the wait";
    EXPECT_FALSE(ScriptTones().empty()) << "no error tone";
  });
  ScriptKey(KeyDown);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  sampler.join();
  ASSERT_EQ(rows.size(), 2u);
  const std::string waiting = "Another save of LOCAL.MNU is in progress: waiting for it to end";
  EXPECT_EQ(rows[0].substr(25), waiting);
  EXPECT_EQ(rows[1].substr(25), waiting);
  EXPECT_NE(rows[0].substr(0, 24), rows[1].substr(0, 24)) << "the clock stood still";
  EXPECT_EQ(MessageLine(), "About C");
  EXPECT_FALSE(station.Folder.Exists("LOCAL.BAK"));
}

// A folder, a device or a link out of the folder at the lock's name, or a
// folder at the backup's: the failed save's notice names what is in the way.
TEST_F(NavigatorTest, F10FailureNamesWhatIsInTheWay) {
  struct Case { const char* name; const char* link; };
  const Case cases[] = {{"LOCAL.$LK", nullptr}, {"LOCAL.$LK", "/dev/null"}, {"LOCAL.$LK", "/tmp"},
                        {"LOCAL.BAK", nullptr}};
  for (const Case& c : cases) {
    Station each;
    each.Load(ItemMenu("", {"A"}));
    std::string path = each.Folder.Path() + "/" + c.name;
    if (c.link) std::filesystem::create_symlink(c.link, path);
    else std::filesystem::create_directory(path);
    static std::string want;
    want = std::string("Unable to save menu file LOCAL.MNU: ") + c.name + " is in the way";
    ScriptKey(KeyF10);
    ScriptDo([] { EXPECT_EQ(MessageLine(), want); });
    EXPECT_EQ(each.Edit(), ScriptEnded) << c.name;
  }
}

// A flood of keys typed at once: the keyboard takes what fits (15 in the
// BIOS buffer, 8192 waiting), the rest, an Enter among it, is dropped with one
// error tone; the menu waits for input again and the next key is taken.
TEST_F(NavigatorTest, AFloodOfTypedKeysIsCutAndTheMenuGoesOn) {
  station.Load(ItemMenu("", {"A", "B", "C"}));
  ScriptDo([] {
    std::vector<int> flood(100000, KeyDown);
    flood.push_back(KeyEnter);
    ScriptTypeAhead(flood);
  });
  ScriptWait(2);
  ScriptDo([] { EXPECT_EQ(MessageLine(), "About C"); });   // (15 + 8192) % 3 downs
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Run(), 0);
  EXPECT_EQ(RootMenu->Current, 2);
  int dropTones = 0;
  for (const ScriptTone& tone : ScriptTones()) dropTones += tone.Frequency == 900;
  EXPECT_EQ(dropTones, 1);
  EXPECT_TRUE(station.Folder.Exists("LOCAL.BAT"));
}

// The focus (where the terminal rests its hidden cursor for screen readers)
// follows the highlight through menus, an empty menu (its title row), the
// file and fill lists and the colour chart (the marked sample's star), and
// comes back to the entry when each closes.
TEST_F(NavigatorTest, FocusFollowsTheHighlightThroughMenusAndLists) {
  Menu* sub = Placed(ItemMenu("Sub", {"One", "Two"}), 40, 8);
  Menu* empty = Placed(ItemMenu("Empty", {}), 60, 12);
  station.Load(WithEntries(Placed(ItemMenu("", {"Alpha"}), 10, 6), {sub, empty}));
  struct Step { int Key; ScriptFocus Focus; };
  const Step steps[] = {
      {0, {12, 9}},
      {KeyDown, {12, 10}},
      {KeyEnter, {42, 11}},   // Sub's first entry
      {KeyDown, {42, 12}},
      {KeyEsc, {12, 10}},
      {KeyDown, {12, 11}},
      {KeyEnter, {61, 13}},   // Empty: its title row
      {KeyEsc, {12, 11}},
      {KeyF9, {33, 6}},       // the file list's LOCAL.MNU
      {KeyEsc, {12, 11}},
      {KeyF2, {33, 21}},      // fill character 177 on the list's last row
      {KeyUp, {33, 20}},
      {KeyEsc, {12, 11}},
      {KeyF5, {49, 7}},       // frame colour 0x1A: foreground 10 of background 1
      {KeyRight, {52, 7}},
      {KeyEsc, {12, 11}},
  };
  for (const Step& step : steps) {
    if (step.Key) ScriptKey(step.Key);
    ScriptDo([step] {
      ScriptFocus at = ScreenFocus();
      EXPECT_EQ(at, step.Focus) << "after key " << step.Key << ": " << at.Column << "," << at.Row;
    });
  }
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_FALSE(ScreenCursor().Visible);
}

}  // namespace
