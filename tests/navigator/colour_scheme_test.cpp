// The colour and fill keys of the editor: the fill list of 256 codes, the
// colour picker for each of the eleven keys, what each redraws, and every
// value in the saved file.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "platform/pc.h"
#include "support/desktop_support.h"
#include "support/key_lists.h"
#include "support/navigator_support.h"
#include "support/saved_menu.h"
#include "tui/keyboard.h"

namespace {

constexpr int ListLeft = 33, ListTop = 6;   // first item cell of the fill list
constexpr uint8_t InputBar = (~0x4F) & 0x7F;

// The attribute one foreground to the right on the chart (as one Right does).
int16_t NextForeground(int16_t attr) {
  return static_cast<int16_t>((attr & 0xF0) | ((attr + 1) & 0x0F));
}

// Root at 1,4 with an item and the submenu Tools (at 30,10).
Menu* Tree() {
  Menu* root = ItemMenu("", {"Item"});
  root->AddSubmenu(Placed(ItemMenu("Tools", {"One", "Two"}), 30, 10));
  return root;
}

Menu* Tools() { return SubmenuAt(RootMenu, 1); }

// A desktop cell overwritten behind the program's back: a full redraw puts
// the fill back, anything less leaves the mark.
constexpr int MarkColumn = 70, MarkRow = 22;
void MarkDesktop() { PokeByte(0xB800, ((MarkRow - 1) * 80 + MarkColumn - 1) * 2, 'Z'); }
bool Redrawn() { return ScreenChar(MarkColumn, MarkRow) != 'Z'; }

std::string BarText() {
  for (int r = 0; r < 16; ++r)
    if (ScreenAttr(ListLeft, ListTop + r) == InputBar) return ScreenText(ListTop + r, ListLeft, ListLeft + 13);
  return "";
}

class ColourSchemeTest : public ::testing::Test {
 protected:
  Station station;
};

TEST_F(ColourSchemeTest, FillListOpensOnTheCurrentCharacterAndRefillsTheDesktop) {
  station.Load(Tree());
  ScriptKey(KeyDown);
  ScriptKey(KeyEnter);   // Tools open
  ScriptKey(KeyF2);
  ScriptDo([] {
    EXPECT_EQ(MessageLine(), "Select a new background pattern, ENTER to accept, ESC to cancel");
    EXPECT_EQ(BarText(), "  177  b1  \xB1  ");
    EXPECT_EQ(ScreenChar(32, 5), 0xDA);
    EXPECT_EQ(ScreenChar(47, 5), 0x1E);
  });
  for (int i = 0; i < 42; ++i) ScriptKey(KeyDown);
  ScriptDo([] { EXPECT_EQ(BarText(), "  219  db  \xDB  "); });
  ScriptKey(KeyEnter);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(DisplaySettings.FillChar, 219);
  EXPECT_EQ(ScreenChar(60, 22), 0xDB);
  EXPECT_EQ(ScreenAttr(60, 22), 0x1F);
  EXPECT_TRUE(ActiveFrame(Tools()));   // the open menus came back
  EXPECT_EQ(ScreenChar(1, 4), 0xDA);
}

TEST_F(ColourSchemeTest, FillListHoldsAll256CodesAndEscapeStillRedraws) {
  station.Load(Tree());
  ScriptDo(MarkDesktop);
  ScriptKey(KeyF2);
  ScriptKey(KeyHome);
  ScriptDo([] {
    EXPECT_EQ(BarText(), "    0  00     ");   // code 0 ends where its character would be
    EXPECT_EQ(ScreenText(ListTop + 1, ListLeft, ListLeft + 13), "    1  01  \x01  ");
  });
  ScriptKey(KeyEnd);
  ScriptDo([] {
    EXPECT_EQ(BarText(), "  255  ff  \xFF  ");
    EXPECT_EQ(ScreenText(ListTop, ListLeft, ListLeft + 13), "  240  f0  \xF0  ");
  });
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(DisplaySettings.FillChar, 0xB1);
  EXPECT_TRUE(Redrawn());
}

TEST_F(ColourSchemeTest, MenuColourKeysRedrawOnlyThatWindow) {
  // Where the colour shows: a frame corner, the title row, the inside.
  struct Case { int Key; int16_t Menu::*Field; int16_t Before; int Column, Row; } cases[] = {
      {KeyF5, &Menu::LinesColour, TestLines, 30, 10}, {KeyF6, &Menu::TitleColour, TestTitle, 31, 11},
      {KeyF7, &Menu::TextColour, TestText, 32, 14},   {KeyF8, &Menu::BarColour, TestBar, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    station.Load(Tree());
    ScriptKey(KeyDown);
    ScriptKey(KeyEnter);
    ScriptDo(MarkDesktop);
    ScriptKey(c.Key);
    ScriptDo([] { EXPECT_EQ(ScreenChar(15, 4), 0xDA); });   // the chart's panel
    ScriptKey(KeyRight);
    ScriptKey(KeyEnter);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    int16_t want = NextForeground(c.Before);
    EXPECT_EQ(Tools()->*c.Field, want);
    EXPECT_EQ(RootMenu->*c.Field, c.Before);   // the parent keeps its own
    EXPECT_FALSE(Redrawn());
    EXPECT_TRUE(ActiveFrame(Tools()));
    if (c.Field == &Menu::BarColour) {
      EXPECT_EQ(BarOn(Tools(), want), 0);
    } else {
      EXPECT_EQ(ScreenAttr(c.Column, c.Row), want);
    }
    EXPECT_EQ(ScreenAttr(1, 4), TestLines);
  }
}

TEST_F(ColourSchemeTest, DesktopKeysRedrawEverythingAndReopenTheMenus) {
  struct Case { int Key; int Column, Row; } cases[] = {
      {KeyAltF5, 1, 1}, {KeyAltF6, 60, 22}, {KeyAltF7, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    station.Load(Tree());
    ScriptKey(KeyDown);
    ScriptKey(KeyEnter);
    ScriptDo(MarkDesktop);
    ScriptKey(c.Key);
    ScriptKey(KeyDown);   // background 1 -> 2
    ScriptKey(KeyEnter);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(ScreenAttr(c.Column, c.Row), 0x2F);
    EXPECT_TRUE(ActiveFrame(Tools()));
  }
}

TEST_F(ColourSchemeTest, DefaultsAndHelpColourChangeNothingVisible) {
  for (int key : {int(KeyShiftF8), int(KeyF3)}) {
    SCOPED_TRACE(key);
    station.Load(Tree());
    ScriptDo(MarkDesktop);
    ScriptKey(key);
    ScriptKey(KeyLeft);
    ScriptKey(KeyEnter);
    EXPECT_EQ(station.Edit(), ScriptEnded);
    EXPECT_EQ(Redrawn(), key == KeyShiftF8);   // a rebuild, but the same colours
    EXPECT_EQ(RootMenu->BarColour, TestBar);
    EXPECT_EQ(key == KeyF3 ? DisplaySettings.HelpColour : DisplaySettings.DefaultMenuBar,
              key == KeyF3 ? 0x2E : 0x0E);
  }
}

// The colour and fill keys leave the bar and the open submenus as they were,
// in the root and in a submenu, accepted or cancelled; the message line names
// the colour while the picker is open and shows the description again after.
TEST_F(ColourSchemeTest, ColourAndFillKeysKeepTheBarAndTheOpenMenus) {
  struct Case { int Key; const char* Hint; } cases[] = {
      {KeyF2, "Select a new background pattern, ENTER to accept, ESC to cancel"},
      {KeyF3, "Colour of the help screens"},
      {KeyF5, "Frame colour of this menu"},
      {KeyF8, "Bar colour of this menu"},
      {KeyShiftF5, "Frame colour of new menus"},
      {KeyShiftF6, "Title colour of new menus"},
      {KeyShiftF7, "Text colour of new menus"},
      {KeyShiftF8, "Bar colour of new menus"},
      {KeyAltF5, "Frame colour of the desktop"},
      {KeyAltF6, "Colour of the desktop pattern"},
      {KeyAltF7, "Colour of the title bar and messages"},
      {KeyAltF8, "Colour of dialogs and lists"},
  };
  for (const Case& c : cases) {
    for (bool inSubmenu : {false, true}) {
      for (int close : {int(KeyEnter), int(KeyEsc)}) {
        SCOPED_TRACE(std::to_string(c.Key) + (inSubmenu ? " in Tools " : " in the root ") +
                     std::to_string(close));
        std::string hint = c.Key == KeyF2 ? c.Hint
                                          : std::string(c.Hint) + ": arrows choose, ENTER accepts, ESC cancels";
        station.Load(Tree());
        ScriptKey(KeyDown);   // the root's bar on Tools
        if (inSubmenu) {
          ScriptKey(KeyEnter);
          ScriptKey(KeyDown);   // Tools' bar on Two
        }
        ScriptKey(c.Key);
        ScriptDo([&] { EXPECT_EQ(MessageLine(), hint); });
        ScriptKey(close);
        EXPECT_EQ(station.Edit(), ScriptEnded);
        const Menu* active = inSubmenu ? Tools() : RootMenu;
        EXPECT_TRUE(ActiveFrame(active));
        EXPECT_EQ(BarOn(active, active->BarColour), 1);
        EXPECT_EQ(RootMenu->Current, 1);
        EXPECT_EQ(MessageLine(), inSubmenu ? "About Two" : "");
      }
    }
  }
}

// Ctrl-C keeps its own rule: the open submenus come back, the innermost on
// its first entry; a colour key before it leaves nothing behind.
TEST_F(ColourSchemeTest, CtrlCAfterAColourKeyStillStartsOnTheFirstEntry) {
  station.Load(Tree());
  QueueKeys({KeyDown, KeyEnter, KeyDown, KeyAltF6, KeyEnter});
  ScriptCtrlBreak();
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_TRUE(ActiveFrame(Tools()));
  EXPECT_EQ(BarOn(Tools(), TestBar), 0);
  EXPECT_EQ(RootMenu->Current, 1);
}

TEST_F(ColourSchemeTest, EscapeInThePickerKeepsTheColour) {
  station.Load(Tree());
  ScriptKey(KeyAltF8);
  ScriptKey(KeyRight);
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(DisplaySettings.DesktopInput, 0x4F);
}

TEST_F(ColourSchemeTest, RefusedInRunModeAndWhileAnEntryIsMarked) {
  station.Load(Tree());
  ScriptKey(KeyAltM);
  for (int key : {int(KeyF2), int(KeyF3), int(KeyF5), int(KeyShiftF5), int(KeyAltF5), int(KeyTab)})
    ScriptKey(key);
  ScriptDo([] { EXPECT_NE(ScreenChar(15, 4), 0xDA); });
  ScriptKey(KeyEnter);   // would be the picker's Enter
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(RootMenu->LinesColour, TestLines);
  EXPECT_EQ(DisplaySettings.FillChar, 0xB1);

  station.Load(Tree());
  ScriptKey(KeyF5);
  ScriptKey(KeyRight);
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Run(), ScriptEnded);
  EXPECT_EQ(RootMenu->LinesColour, TestLines);
}

// Every key's value reaches the file at F10.
TEST_F(ColourSchemeTest, EveryChangeIsSaved) {
  station.Load(Tree());
  for (int key : {int(KeyF3), int(KeyF5), int(KeyF6), int(KeyF7), int(KeyF8), int(KeyShiftF5),
                  int(KeyShiftF6), int(KeyShiftF7), int(KeyShiftF8), int(KeyAltF5), int(KeyAltF6),
                  int(KeyAltF7), int(KeyAltF8)}) {
    ScriptKey(key);
    ScriptKey(KeyRight);
    ScriptKey(KeyEnter);
  }
  ScriptKey(KeyF2);
  ScriptKey(KeyUp);
  ScriptKey(KeyEnter);
  ScriptKey(KeyF10);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  SavedMenu saved = ReadSavedMenu(station.Folder, "LOCAL.MNU");
  ASSERT_TRUE(saved.Root);
  const DisplaySettingsRecord& s = saved.Settings;
  const DisplaySettingsRecord& d = DefaultDisplaySettings;
  EXPECT_EQ(s.HelpColour, NextForeground(d.HelpColour));
  EXPECT_EQ(s.DefaultMenuLines, NextForeground(d.DefaultMenuLines));
  EXPECT_EQ(s.DefaultMenuTitle, NextForeground(d.DefaultMenuTitle));
  EXPECT_EQ(s.DefaultMenuText, NextForeground(d.DefaultMenuText));
  EXPECT_EQ(s.DefaultMenuBar, NextForeground(d.DefaultMenuBar));
  EXPECT_EQ(s.DesktopLines, NextForeground(d.DesktopLines));
  EXPECT_EQ(s.DesktopFill, NextForeground(d.DesktopFill));
  EXPECT_EQ(s.DesktopText, NextForeground(d.DesktopText));
  EXPECT_EQ(s.DesktopInput, NextForeground(d.DesktopInput));
  EXPECT_EQ(s.FillChar, 176);
  EXPECT_EQ(saved.Root->LinesColour, NextForeground(TestLines));
  EXPECT_EQ(saved.Root->TitleColour, NextForeground(TestTitle));
  EXPECT_EQ(saved.Root->TextColour, NextForeground(TestText));
  EXPECT_EQ(saved.Root->BarColour, NextForeground(TestBar));
  EXPECT_EQ(SubmenuAt(saved.Root.get(), 1)->LinesColour, TestLines);
}

// An attribute beyond one byte (from a hand-made file) opens the chart on
// its low byte; Escape leaves it as it was.
TEST_F(ColourSchemeTest, AnOutOfRangeColourOpensTheChartOnItsLowByte) {
  DisplaySettingsRecord look = DefaultDisplaySettings;
  look.HelpColour = 0x1234;
  WriteMenuFile(station.Folder, "LOCAL.MNU", Tree(), look);
  station.Boot();
  ScriptKey(KeyF3);
  ScriptDo([] { EXPECT_EQ(ScreenChar(15 + 3 + 3 * 4, 4 + 1 + 3), 0xDA); });   // f 4, b 3
  ScriptKey(KeyEsc);
  EXPECT_EQ(station.Edit(), ScriptEnded);
  EXPECT_EQ(DisplaySettings.HelpColour, 0x1234);
}

}  // namespace
