// The command editor: the item's lines in a table of 100 line buffers, shown
// 19 at a time in a frame over the desktop, edited with the keys of its table
// until Escape puts the lines back into the item.
#include "editor/command_editor.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "editor/help_screens.h"
#include "navigator/status_line.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/line_input.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

constexpr int16_t LineSize = 82;
constexpr int16_t MaxColumn = 77;     // longest line; the cursor may stand at 77
constexpr int16_t TrimWidth = 80;
constexpr int16_t TextRows = 19;
constexpr int16_t FirstRow = 5;

// One line of the table. Whole is the item's own line, which the item keeps
// while the editor runs: a line longer than the editor's (from a file written
// by other means) goes back whole unless the user changed it.
struct EditLine {
  char Text[LineSize];
  const char* Whole;
};

// The editor's state, only while it runs.
EditLine* Table = nullptr;
int16_t Current = 0, Column = 0, WindowRow = 0;
char LineClipboard[LineSize];
char Scratch[200];

int16_t Attr() { return DisplaySettings.DesktopInput; }
int16_t Top() { return static_cast<int16_t>(Current - WindowRow); }
char* Text() { return Table[Current].Text; }
int16_t Length(const char* text) { return static_cast<int16_t>(strlen(text)); }

void DrawRow(int16_t row) { PutString(2, FirstRow + row, 78, Table[Top() + row].Text, Attr()); }

void DrawRows() {
  for (int16_t row = 0; row < TextRows; ++row) DrawRow(row);
}

void DrawFrame() {
  DrawBox(1, 4, 80, 24, 1, Attr());
  ClearBox(1, 4, 80, 24, Attr());
}

// An empty line at index; the lines from there move down, line 100 is lost.
void OpenLineAt(int16_t index) {
  memmove(&Table[index + 1], &Table[index], (MaxLines - 1 - index) * sizeof(EditLine));
  memset(&Table[index], 0, sizeof(EditLine));
}

// The lines after index move up over it; line 100 becomes empty.
void RemoveLineAt(int16_t index) {
  memmove(&Table[index], &Table[index + 1], (MaxLines - 1 - index) * sizeof(EditLine));
  memset(&Table[MaxLines - 1], 0, sizeof(EditLine));
}

// The character under the cursor goes; the rest of the line moves left.
void RemoveCharacter() {
  char* text = Text();
  if (Column < Length(text)) memmove(text + Column, text + Column + 1, LineSize - Column - 1);
}

// Copies at most MaxColumn - at characters of from into text at `at`.
void Append(char* text, int16_t at, const char* from) {
  size_t count = strnlen(from, static_cast<size_t>(MaxColumn - at));
  memcpy(text + at, from, count);
  text[at + count] = 0;
}

void LineUp() {
  if (Current == 0) return;
  --Current;
  if (WindowRow > 0) {
    --WindowRow;
    return;
  }
  ScrollDown(2, FirstRow, 78, FirstRow + TextRows - 1, 1, Attr());
  DrawRow(0);
}

void LineDown() {
  if (Current == MaxLines - 1) return;
  ++Current;
  if (WindowRow < TextRows - 1) {
    ++WindowRow;
    return;
  }
  ScrollUp(2, FirstRow, 78, FirstRow + TextRows - 1, 1, Attr());
  DrawRow(TextRows - 1);
}

// Enter: the text from the cursor on goes to a new line below.
void SplitLine() {
  if (Current == MaxLines - 1) return;
  memset(Scratch, 0, sizeof Scratch);
  memcpy(Scratch, Text(), LineSize);
  int16_t length = TrimLine(Scratch, TrimWidth);
  OpenLineAt(Current + 1);
  memset(Text(), 0, LineSize);
  memcpy(Text(), Scratch, Column < length ? Column : length);
  if (Column < length) strcpy(Table[Current + 1].Text, Scratch + Column);
  Column = 0;
  ++Current;
  if (WindowRow < TextRows - 1) ++WindowRow;
  DrawRows();
}

// Backspace at column 0: this line joins the end of the line above.
void JoinWithLineAbove() {
  char* above = Table[Current - 1].Text;
  int16_t length = TrimLine(above, TrimWidth);
  Append(above, length, Text());
  RemoveLineAt(Current);
  --Current;
  Column = length;
  if (WindowRow > 0) --WindowRow;
  DrawRows();
}

void Backspace() {
  if (Column > 0) {
    --Column;
    RemoveCharacter();
    DrawRow(WindowRow);
  } else if (Current > 0) {
    JoinWithLineAbove();
  }
}

// Delete: the character under the cursor, or at or past the end of the text
// the next line joined on at the cursor. On line 100 there is no next line
// and it does nothing there.
void Delete() {
  char* text = Text();
  int16_t length = TrimLine(text, TrimWidth);
  if (Column >= length && Current == MaxLines - 1) return;
  if (Column > length) memset(text + length, ' ', Column - length);
  if (Column < length) {
    RemoveCharacter();
    DrawRow(WindowRow);
    return;
  }
  Append(text, Column, Table[Current + 1].Text);
  RemoveLineAt(Current + 1);
  DrawRows();
}

void InsertLine(const char* text) {
  OpenLineAt(Current);
  strcpy(Text(), text);
  DrawRows();
}

// Extended keys that have no action of their own type nothing.
void Type(int16_t key) {
  if (TypedChar(key) == 0 || Column == MaxColumn) return;
  char* text = Text();
  if (Length(text) < MaxColumn) memmove(text + Column + 1, text + Column, TrimWidth - 1 - Column);
  text[Column] = static_cast<char>(TypedChar(key));
  TrimLine(text, TrimWidth);
  DrawRow(WindowRow);
  ++Column;
}

void Act(int16_t key) {
  switch (key) {
    case KeyUp: LineUp(); break;
    case KeyDown: LineDown(); break;
    case KeyLeft: if (Column > 0) --Column; break;
    case KeyRight: if (Column < MaxColumn) ++Column; break;
    case KeyHome: Column = 0; break;
    case KeyEnd: Column = TrimLine(Text(), TrimWidth); break;
    case KeyEnter: SplitLine(); break;
    case KeyBackspace: Backspace(); break;
    case KeyDel: Delete(); break;
    case KeyAltI: Column = 0; InsertLine(""); break;
    case KeyAltD: RemoveLineAt(Current); DrawRows(); break;
    case KeyAltC:
      TrimLine(Text(), TrimWidth);
      memcpy(LineClipboard, Text(), LineSize);
      break;
    case KeyAltP: InsertLine(LineClipboard); break;
    case KeyF1:
      CursorVisible(0);
      CommandEditorHelp();
      CursorVisible(1);
      break;
    default: Type(key);
  }
}

void PlaceCursor() { SetCursor(Column + 2, WindowRow + FirstRow); }

// Waits for a key with the clock running; a Ctrl-Break meanwhile redraws
// the editor. The status text is padded to column 79, so nothing of the
// message line shown before stays beside it; column 80 keeps its cell.
int16_t NextKey() {
  char status[96];
  snprintf(status, sizeof status,
           " Line: %03d  Col: %03d \xB3 Command editor active.  F1 = Help    ESCAPE = Finished",
           Current + 1, Column + 1);
  PrintAt(1, 25, DisplaySettings.DesktopText, "%-79s", status);
  PlaceCursor();
  while (!DosInputStatus()) {
    ClockTick();
    PlaceCursor();   // the blanker may have moved it
    if (BreakFlag == 1) {
      BreakFlag = 0;
      DrawFrame();
      DrawRows();
    }
  }
  NoteActivity();
  return GetKey(0);
}

// The item's lines copied into the table.
void TakeLines(const CommandItem* item) {
  for (int16_t i = 0; i < item->LineCount; ++i) {
    strncpy(Table[i].Text, item->Lines[i], MaxColumn);
    Table[i].Whole = item->Lines[i];
  }
}

// The table for one run of the editor, freed however the editor is left.
struct TableOwner {
  TableOwner() { Table = static_cast<EditLine*>(calloc(MaxLines, sizeof(EditLine))); }
  ~TableOwner() {
    free(Table);
    Table = nullptr;
  }
};

// Every line goes back trimmed, in order, and the empty ones are dropped;
// the item's lines are replaced in one piece.
void GiveBackLines(CommandItem* item) {
  const char* texts[MaxLines];
  int16_t count = 0;
  for (int16_t i = 0; i < MaxLines; ++i) {
    EditLine& line = Table[i];
    TrimLine(line.Text, TrimWidth);
    if (KeepsLongText(line.Whole, MaxColumn, line.Text))
      texts[count++] = line.Whole;
    else if (line.Text[0])
      texts[count++] = line.Text;
  }
  item->SetLines(texts, count);
}

}  // namespace

int16_t TrimLine(char* buffer, int16_t width) { return TrimField(width, buffer); }

void CommandEditor(CommandItem* item) {
  TableOwner table;
  if (!Table) {
    snprintf(PendingNotice, sizeof PendingNotice, "Not enough memory for the command editor");
    return;
  }
  SavedRegion saved(1, 4, 80, 24);
  DrawFrame();
  memset(LineClipboard, 0, sizeof LineClipboard);
  TakeLines(item);
  Current = Column = WindowRow = 0;
  DrawRows();
  CursorVisible(1);
  for (int16_t key = 0; key != KeyEsc;) {
    key = NextKey();
    if (key != KeyEsc) Act(key);
  }
  CursorVisible(0);
  GiveBackLines(item);
  saved.Restore();
  SetCursor(1, 1);
}
