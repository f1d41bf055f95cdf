// The entry dialogs in the running editor: their panels and message lines,
// what they change in the tree and the settings, and cancelling.
#include "editor/entry_dialogs.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/key_lists.h"
#include "support/navigator_support.h"
#include "support/screen_expect.h"
#include "support/screen_picture.h"
#include "tui/keyboard.h"

namespace {

// Drives the running editor with queued keys and checks both what it shows and what it leaves
// behind. A test loads a fresh tree, queues keys and capture steps, and calls station.Edit(),
// which plays them in order; results are read from RootMenu and DisplaySettings afterwards. Screen
// checks take the picture before the dialog, paint the panel onto it and compare all cells. Tree
// checks turn the menu into one line of text with Describe. Captured variables must live until
// station.Edit() returns, since the steps run inside it.
const char EditText[] = "Input the new name, description, and password, press ESCAPE to cancel";
const char ItemText[] = "Input the item name, description, and password, press ESCAPE to cancel";
const char MenuText[] = "Input the menu name, description, and password, press ESCAPE to cancel";
const char TitleText[] = "Input the new title for the current menu";
const char DelayText[] = "Input the screen blank delay, zero to disable feature, ESCAPE to cancel";
constexpr int Input = 0x4F, DeskText = 0x1F;

class EntryDialogsTest : public ::testing::Test {
 protected:
  struct Shots { ScreenImage before{}, during{}, after{}; };

  // Runs the editor: the screen before key, with its dialog open, and after
  // Esc closed it.
  Shots OpenAndCancel(int key) {
    // The steps below hold references to this local, so station.Edit() must play them before the
    // function returns.
    Shots shot;
    ScriptDo([&] { shot.before = CaptureScreen(); });
    ScriptKey(key);
    ScriptDo([&] { shot.during = CaptureScreen(); });
    ScriptKey(KeyEsc);
    ScriptDo([&] { shot.after = CaptureScreen(); });
    EXPECT_EQ(station.Edit(), ScriptEnded);
    return shot;
  }

  Station station;
};

// Each entry as name/info/password, a submenu's in brackets.
std::string Describe(const Menu* menu) {
  std::string out;
  for (int i = 0; i < menu->Count; i++) {
    // Name, Info and Password must not be null, as they are read as C strings; an entry without
    // texts comes out as "//;".
    const MenuNode* e = menu->Entries[i];
    std::string one = std::string(e->Name) + "/" + e->Info + "/" + e->Password;
    // Entries and Kinds run in parallel, so one index serves both. The sample menu gives
    // "Tools/Runs the tools/abc;[Games/Plays/];".
    out += (menu->Kinds[i] == KindMenu ? "[" + one + "]" : one) + ";";
  }
  return out;
}

// One command with all three texts set and one submenu with an entry of its own, so tests can see
// whether a change to the parent entry keeps the submenu's contents.
Menu* Sample() {
  Menu* root = Placed(ItemMenu("", {}), 30, 4);
  root->AddCommand(NewItem("Tools", {"dir"}, "Runs the tools", "abc"));
  root->AddSubmenu(WithEntries(NewMenu("Games", "", "Plays", ""), {NewItem("Chess")}));
  return root;
}

// The screen as a key leaves it: the bar of the highlighted entry removed.
ScreenImage WithoutBar(ScreenImage image) {
  // Reads the highlight from the live tree, so call it after the run and before the next Load.
  const Menu* m = RootMenu;
  // The entries start three rows below the menu's top: with Row 4 and Current 0 the bar is in row
  // 7. Only the columns between the two frame edges are recoloured.
  for (int c = m->Column + 1; c <= m->Column + m->Width; ++c)
    SetCell(image, c, m->Row + 3 + m->Current, -1, TestText);
  return image;
}

TEST_F(EntryDialogsTest, EntryFormPanel) {
  struct Case { int key; const char* status; bool shows; } cases[] = {
      {KeySpace, EditText, true}, {KeyIns, ItemText, false}, {KeyAltI, MenuText, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    station.Load(Sample());
    const Shots shot = OpenAndCancel(c.key);

    std::vector<std::string> inside = {" Name = ", " Info = ", " Pass = "};
    if (c.shows) inside = {" Name = Tools", " Info = Runs the tools", " Pass = ***"};   // the password only as stars
    inside[0].resize(72, ' ');
    const ScreenPicture panel = ShadowedPanel(inside, Input, 0x08);
    EXPECT_TRUE(ImageShows(shot.during, 3, 10, panel));
    ScreenImage want = WithoutBar(shot.before);
    PaintPicture(want, 3, 10, panel);
    SetStatus(want, c.status, DeskText);
    EXPECT_TRUE(want == shot.during) << DescribeDifference(want, shot.during);
    EXPECT_TRUE(shot.before == shot.after) << DescribeDifference(shot.before, shot.after);
  }
}

TEST_F(EntryDialogsTest, PasswordMaskedWhileEdited) {
  for (int key : {KeySpace, KeyIns, KeyAltI}) {
    station.Load(Sample());
    std::string shown;
    // In the password, "se", Left and x give "sxe", so a cursor move in the masked field has to
    // act on the hidden text. With Space, the first key also replaces the old "Tools" and "abc".
    QueueKeys(KeyList{key} + Typed("N") + KeyList{KeyEnter, KeyEnter} + Typed("se") +
              KeyList{KeyLeft, 'x'});
    // Captured before the last Enter, while the field is still open. Columns 12 to 42 are 31
    // cells: three stars and 28 blanks.
    ScriptDo([&] { shown = ScreenText(13, 12, 42); });
    ScriptKey(KeyEnter);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(shown, "***" + std::string(28, ' '));
    // Space changes entry 0; the other keys append behind the two sample entries, at index 2.
    const MenuNode* entry = RootMenu->Entries[key == KeySpace ? 0 : 2];
    EXPECT_STREQ(entry->Name, "N");
    EXPECT_STREQ(entry->Password, "sxe");   // the real characters
  }
}

TEST_F(EntryDialogsTest, TitleAndBlankDelayPanels) {
  struct Case { int key, left, right; const char* label; int field; const char* text, *status; } cases[] = {
      {KeyF4, 15, 65, "Title = ", 25, "MAIN", TitleText},
      {KeyAltB, 20, 69, "Blank Delay = ", 36, "60", DelayText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Menu* root = Sample();
    root->SetTitle("MAIN");
    station.Load(root);
    const Shots shot = OpenAndCancel(c.key);

    std::string inside = " " + std::string(c.label);
    inside.resize(c.field - c.left - 1, ' ');
    inside = (inside + c.text).substr(0, c.right - c.left - 1);
    inside.resize(c.right - c.left - 1, ' ');
    const ScreenPicture panel = ShadowedPanel({inside}, Input, 0x08);
    EXPECT_TRUE(ImageShows(shot.during, c.left, 11, panel));
    ScreenImage want = WithoutBar(shot.before);
    PaintPicture(want, c.left, 11, panel);
    SetStatus(want, c.status, DeskText);
    EXPECT_TRUE(want == shot.during) << DescribeDifference(want, shot.during);
    EXPECT_TRUE(shot.before == shot.after) << DescribeDifference(shot.before, shot.after);
  }
}

// A form takes effect as a whole or not at all: leaving it in Pass with Escape or F1, in Name with
// Up or in Info with Down also discards the fields already passed. A new submenu needs a name that
// isn't blank, so there one Enter ends the dialog without adding anything, whereas a new item
// without a name becomes a divider.
TEST_F(EntryDialogsTest, WhatTheFormDialogsChange) {
  const std::string sample = "Tools/Runs the tools/abc;[Games/Plays/];";
  struct Case { const char* what; KeyList keys; std::string tree; } cases[] = {
      {"new item", KeyList{KeyIns} + Typed("Run") + KeyList{KeyEnter} +
                       Typed("Runs it") + KeyList{KeyEnter} + Typed("pw") +
                       KeyList{KeyEnter},
       sample + "Run/Runs it/pw;"},
      {"divider", {KeyIns, KeyEnter, KeyEnter, KeyEnter}, sample + "//;"},
      {"new submenu", KeyList{KeyAltI} + Typed("Sub") + KeyList{KeyEnter, KeyEnter, KeyEnter},
       sample + "[Sub//];"},
      {"submenu without a name", {KeyAltI, KeyEnter}, sample},
      {"submenu named by blanks", {KeyAltI, ' ', ' ', KeyEnter}, sample},
      {"escape in the last field", KeyList{KeyIns} + Typed("Run") +
                                       KeyList{KeyEnter, KeyEnter, KeyEsc}, sample},
      {"rename: the first key replaces", KeyList{KeySpace} + Typed("Hammer") +
                                             KeyList{KeyEnter, KeyEnter, KeyEnter},
       "Hammer/Runs the tools/abc;[Games/Plays/];"},
      {"edit after End", {KeySpace, KeyEnd, '2', KeyEnter, KeyEnd, '!', KeyEnter, KeyEnd, 'd', KeyEnter},
       "Tools2/Runs the tools!/abcd;[Games/Plays/];"},
      {"escape in Pass after changing Name and Info",
       {KeySpace, 'X', KeyEnter, 'Y', KeyEnter, 'Z', KeyEsc}, sample},
      {"up in Name", {KeySpace, 'X', KeyUp}, sample},
      {"down in Info", {KeySpace, KeyEnter, 'Y', KeyDown}, sample},
      {"F1 in Pass", {KeySpace, KeyEnter, KeyEnter, KeyF1}, sample},
      {"emptied submenu name makes a divider",
       {KeyDown, KeySpace, KeyCtrlDel, KeyEnter, KeyEnter, KeyEnter},
       "Tools/Runs the tools/abc;[/Plays/];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    station.Load(Sample());
    QueueKeys(c.keys);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(Describe(RootMenu), c.tree);
    // The message of every form starts with "Input", so finding none shows that the keys really
    // closed the dialog.
    EXPECT_EQ(MessageLine().find("Input"), std::string::npos) << "the dialog is closed";
  }
}

TEST_F(EntryDialogsTest, AddedEntriesKeepTheHighlightAndTheSubmenuStaysWithTheDivider) {
  station.Load(Sample());
  QueueKeys({KeyAltI});
  QueueKeys(Typed("Sub") + KeyList{KeyEnter, KeyEnter, KeyEnter});
  // Adding Sub left the highlight on Tools, so a single Down reaches Games. F10 saves the result
  // for the second half of the test.
  QueueKeys({KeyDown, KeySpace, KeyCtrlDel, KeyEnter, KeyEnter, KeyEnter, KeyF10});
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(RootMenu->Current, 1);
  Menu* sub = SubmenuAt(RootMenu, 2);
  // Stops the test here, since the checks below follow the pointer.
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetParent(), RootMenu);
  // From here on, the values a submenu added through the dialog starts with.
  EXPECT_EQ(sub->Column, 1);
  EXPECT_EQ(sub->Row, 4);
  EXPECT_EQ(sub->Title, nullptr);
  EXPECT_EQ(sub->LinesColour, 0x3F);
  EXPECT_EQ(sub->BarColour, 0x0F);

  // The emptied Games entry is a divider; its submenu is saved all the same.
  station.Boot();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(Describe(RootMenu), "Tools/Runs the tools/abc;[/Plays/];[Sub//];");
  // Chess is still found below the nameless entry after reloading.
  EXPECT_EQ(Describe(SubmenuAt(RootMenu, 1)), "Chess//;");
}

// The width is the longest name or title plus 2: 18 + 2 = 20 for the long name, 23 + 2 = 25 for
// the long title, and 5 + 2 = 7 for "Tools" or "Games". The second case renames twice to show that
// the window shrinks again, with "Games" then setting the width.
TEST_F(EntryDialogsTest, NamesAndTitlesSetTheWindowWidth) {
  struct Case { KeyList keys; int width; bool titled; } cases[] = {
      {KeyList{KeySpace} + Typed("A much longer name") + KeyList{KeyEnter, KeyEnter, KeyEnter}, 20, true},
      {KeyList{KeySpace} + Typed("A much longer name") +
           KeyList{KeyEnter, KeyEnter, KeyEnter, KeySpace, 'H', KeyEnter, KeyEnter, KeyEnter},
       7, true},
      {KeyList{KeyF4} + Typed("A TITLE LONGER THAN ALL") + KeyList{KeyEnter}, 25, true},
      {{KeyF4, KeyCtrlDel, KeyEnter}, 7, false},
      {{KeyF4, KeyEsc}, 7, true},
  };
  for (const Case& c : cases) {
    Menu* root = Sample();
    root->SetTitle("MAIN");
    station.Load(root);
    QueueKeys(c.keys);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(RootMenu->Width, c.width);
    EXPECT_EQ(RootMenu->Title != nullptr, c.titled);
    EXPECT_TRUE(ActiveFrame(RootMenu));
    // The top right corner stands one column past the inner width, so finding it there proves the
    // window was redrawn at the new size, not just recalculated.
    EXPECT_EQ(ScreenChar(RootMenu->Column + RootMenu->Width + 1, RootMenu->Row), 0xBB);
  }
}

// Leading blanks and a sign are accepted and reading stops at the first character that isn't a
// digit: "  45x" gives 45, and text without digits gives 0. "-0" counts as zero, not as negative.
// 2147483647 is the largest value taken.
TEST_F(EntryDialogsTest, BlankDelayAsTyped) {
  struct Case { const char* typed; int32_t delay; bool refused; } cases[] = {
      {"0", 0, false},          {"300", 300, false},       {"abc", 0, false},
      {"-", 0, false},          {"  45x", 45, false},      {"+7", 7, false},
      {"-0", 0, false},         {"2147483647", 2147483647, false},
      {"-5", 60, true},          // negative: refused, the old delay kept
      {"-999999999", 60, true},
      {"2147483648", 60, true},  // beyond 32 bits: refused too
      {"9999999999", 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    station.Load(Sample());
    ScriptKey(KeyAltB);
    ScriptText(c.typed);
    ScriptKey(KeyEnter);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(DisplaySettings.BlankDelay, c.delay);
    bool beeped = false;
    // 670 is the frequency of Beep, and none of the other sounds uses it, so one such tone is
    // enough to recognise a refusal.
    for (const ScriptTone& t : ScriptTones()) beeped = beeped || t.Frequency == 670;
    EXPECT_EQ(beeped, c.refused);
  }
  station.Load(Sample());
  // Escape must drop the typed 9 without storing it.
  QueueKeys({KeyAltB, '9', KeyEsc});
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(DisplaySettings.BlankDelay, 60);
}

// Texts longer than the fields (from a file written by other means) stay
// whole when the dialog is cancelled or accepted without a change to their
// field; a field the user changed gives its own text.
TEST_F(EntryDialogsTest, OverlongTextsFromAFile) {
  const std::string name(31, 'n'), info(81, 'i'), pass(31, 'p'), title(31, 't');
  // Loads the long texts anew for each key sequence, so an earlier run can't have shortened them.
  auto run = [&](const KeyList& keys) {
    Menu* root = Placed(ItemMenu("", {}), 1, 4);
    root->SetTitle(title.c_str());
    root->AddCommand(NewItem(name.c_str(), {}, info.c_str(), pass.c_str()));
    station.Load(root);
    QueueKeys(keys);
    EXPECT_EQ(station.Edit(), ScriptEnded);
  };
  const std::string whole = name + "/" + info + "/" + pass + ";";
  // Walks through the form to Pass before cancelling, so the fields have been entered and left
  // before the texts are compared.
  run({KeySpace, KeyEnter, KeyEnter, KeyEsc, KeyF4, KeyEsc});
  EXPECT_EQ(Describe(RootMenu), whole);
  EXPECT_EQ(RootMenu->Title, title);

  // Enter alone, or a change undone, leaves what the field showed as it was.
  run({KeySpace, KeyEnter, KeyEnd, KeyBackspace, 'i', KeyEnter, KeyEnter, KeyF4, KeyEnter});
  // In Info the last shown character was deleted and typed again. The field then shows what it
  // showed at first, so the part beyond it must survive.
  EXPECT_EQ(Describe(RootMenu), whole);
  EXPECT_EQ(RootMenu->Title, title);

  run(KeyList{KeySpace, KeyEnd, KeyBackspace, KeyEnter, KeyEnter, KeyHome, KeyDel, 'P', KeyEnter, KeyF4} +
      Typed("New") + KeyList{KeyEnter});
  // The name showed 30 characters and lost one, leaving 29. The password lost its first of 30 and
  // got P in its place, leaving P and 29 more. Info was passed with Enter and keeps all 81.
  EXPECT_EQ(Describe(RootMenu), name.substr(0, 29) + "/" + info + "/P" + pass.substr(0, 29) + ";");
  EXPECT_STREQ(RootMenu->Title, "New");
}

// The clock stands still while a field waits; after a long dialog the idle
// time counts from its last key, so the blanker does not start at once.
TEST_F(EntryDialogsTest, ClockAndIdleTimeAroundALongDialog) {
  station.Load(Sample());
  std::string clock;
  ScriptWait(0.5);
  ScriptKey(KeyIns);
  ScriptDo([&] { clock = ScreenText(2, 54, 77); });
  // Far longer than the blank delay of 60, so idle time counted from before the dialog would blank
  // the screen as soon as it closes.
  ScriptWait(100);
  ScriptDo([&] { EXPECT_EQ(ScreenText(2, 54, 77), clock); });
  QueueKeys({KeyEnter, KeyEnter, KeyEnter});
  // 50 after the last key is still under the delay; the 15 that follow make 65 and pass it. The
  // two waits together pin the start of the idle time to the closing Enter.
  ScriptWait(50);
  ScriptDo([&] {
    EXPECT_NE(ScreenText(2, 54, 77), clock);
    // The three Enters accepted an empty form, which added a divider.
    EXPECT_EQ(Describe(RootMenu), "Tools/Runs the tools/abc;[Games/Plays/];//;");
    EXPECT_FALSE(ScreenShows("Screen Blanker Active"));
  });
  ScriptWait(15);
  ScriptDo([&] { EXPECT_TRUE(ScreenShows("Screen Blanker Active")); });
  ScriptKey('x');   // ends the blanker
  EXPECT_EQ(station.Edit(), ScriptEnded);
}

}  // namespace
