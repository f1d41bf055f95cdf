// The help screens: a frame over rows 4-25 in the help colour, a table of
// texts and dividers, the clock ticking until a key closes the screen; the
// keys typed meanwhile are swallowed.
#include "editor/help_screens.h"
#include <cstdint>
#include <cstring>
#include "navigator/status_line.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/keyboard.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

// One line of a help screen. Row and Column are screen positions counted from 1, not offsets
// inside the frame, so text belongs on rows 5 to 24, between the frame's top on row 4 and its
// bottom on row 25. A divider entry needs Column 1, because its string is 80 cells wide.
struct HelpText {
  int16_t Row, Column;
  const char* Text;   // nullptr: the divider across the whole width
};

const HelpText EditorHelp[] = {
    {5, 11, "Ostrevane Quinmox - Menu Creation Command Summary"},
    {6, 1, nullptr},
    {7, 8, "INSERT ------ Add Command           DELETE ------ Remove Command"},
    {8, 8, "ALT+I ------- Add SubMenu           ALT+D ------- Remove SubMenu"},
    {9, 8, "ALT+E ------- Edit Command          ALT+M ------- Move Menu Item"},
    {10, 8, "TAB --------- Move Menu             SPACE ------- Edit Name/Pass/Info"},
    {11, 8, "ENTER ------- Select Item           ESC --------- Close Menu"},
    {12, 8, "ALT+B ------- Blank Delay           ALT+X ------- Exit Program"},
    {13, 8, "ALT+C ------- Clip Item             ALT+P ------- Paste Item"},
    {14, 8, "F1 ---------- Help Display          F2 ---------- Fill Character"},
    {15, 8, "F3 ---------- Help Color            F4 ---------- Menu Title"},
    {16, 8, "F9 ---------- Load Menu             F10 --------- Save Menu"},
    {17, 1, nullptr},
    {18, 5, "F5 = Current Menu Lines   SF5 = Default Menu Lines   AF5 = Destktop Lines"},
    {19, 5, "F6 = Current Menu Title   SF6 = Default Menu Title   AF6 = Destktop Fill"},
    {20, 5, "F7 = Current Menu Text    SF7 = Default Menu Text    AF7 = Desktop Text"},
    {21, 5, "F8 = Current Menu Bar     SF8 = Default Menu Bar     AF8 = Desktop Input"},
    {22, 1, nullptr},
    {23, 6, "Left click on an item to select.  Right click inside a menu to close."},
    {24, 9, "Left click and hold on the top line of a menu, and drag to move."},
};

// The arrows are code page 437 glyphs written as hex escapes. The space after each one ends the
// escape; a hex digit directly behind it would be read as part of the number. Row 21 has no entry,
// so it stays blank.
const HelpText CommandHelp[] = {
    {5, 9, "Ostrevane Quinmox -- Command Editor Keystroke Summary"},
    {6, 1, nullptr},
    {7, 6, "\x18 --------- Move cursor up one line"},
    {8, 6, "\x19 --------- Move cursor down one line"},
    {9, 6, "\x1b --------- Move cursor left one character"},
    {10, 6, "\x1a --------- Move cursor right one character"},
    {11, 6, "ENTER ----- End current line and begin new line"},
    {12, 6, "BACKSPACE - Delete character to left and move left one character"},
    {13, 6, "DELETE ---- Delete character to right and move line left one character"},
    {14, 6, "HOME ------ Move cursor to first character in current line"},
    {15, 6, "END ------- Move cursor to last character in current line"},
    {16, 6, "ESC ------- Exit command editor and return to menu mode"},
    {17, 6, "ALT+I ----- Insert new line at current location"},
    {18, 6, "ALT+D ----- Delete line at current location"},
    {19, 6, "ALT+C ----- Copy current line into clipboard"},
    {20, 6, "ALT+P ----- Paste clipboard line at current location"},
    {22, 1, nullptr},
    {23, 4, "When adding lines with ALT+I or ENTER, line 100 will automatically be lost"},
    {24, 3, "Lines joined by using DELETE or BACKSPACE will be truncated to 77 characters"},
};

// HelpSeparator, the divider whose ends join the frame's sides: 0xC3,
// 78 x 0xC4, 0xB4.
void BuildHelpSeparator(char (&line)[81]) {
  memset(line, 0, sizeof line);
  line[0] = '\xC3';
  memset(line + 1, 0xC4, 78);
  line[79] = '\xB4';
}

// N comes from the table itself, so an entry can be added or removed without a count to keep in
// step.
template <size_t N>
void ShowHelp(const HelpText (&texts)[N]) {
  const int16_t attr = DisplaySettings.HelpColour;
  // Taken before anything is drawn, and down to row 25, since the frame also covers the message
  // line.
  SavedRegion saved(1, 4, 80, 25);
  DrawBox(1, 4, 80, 25, 1, attr);
  ClearBox(1, 4, 80, 25, attr);
  char HelpSeparator[81];
  BuildHelpSeparator(HelpSeparator);
  // The texts go on after the frame, so that a divider's end pieces replace the frame's side cells
  // in columns 1 and 80.
  for (const HelpText& t : texts)
    PutString(t.Column, t.Row, 0, t.Text ? t.Text : HelpSeparator, attr);
  while (!DosInputStatus()) ClockTick();
  while (DosInputStatus()) GetKey(0);
  // The swallowed keys reach no caller, so the activity is noted here.
  NoteActivity();
  // The command editor does not redraw its frame and lines after F1; they come back through this
  // restore.
  saved.Restore();
}

}  // namespace

void EditorHelpScreen() { ShowHelp(EditorHelp); }

// Leaves the cursor alone: the command editor hides it before this call and shows it again
// afterwards.
void CommandEditorHelp() { ShowHelp(CommandHelp); }
