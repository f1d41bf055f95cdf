// One-line field editor with insert/overwrite, horizontal scrolling and
// masking; masked password entry; trimming of accepted text.
#include "tui/line_input.h"
#include <cstdlib>
#include <cstring>
#include "tui/cursor.h"
#include "tui/keyboard.h"
#include "tui/out_of_memory.h"
#include "tui/screen_output.h"
#include "tui/sounds.h"

namespace {

// The backup of the open field's initial text. Kept here rather than in a
// local so that a run that ends while a field is open leaves nothing behind:
// the next field frees it.
char* Backup = nullptr;

struct Field {
  int16_t Column, Row, MaxLen, Attr, Width, Masked;
  char* Buffer;
  int16_t Margin;
  int16_t Position = 0, Offset = 0, Cursor = 0;   // Cursor: cell within the field
  bool Insert = true;
};

void Show(const Field& f, int16_t offset) {
  const char* text = f.Buffer + offset;
  if (!f.Masked) {
    PutField(f.Column, f.Row, f.Width, text, f.Attr);
    return;
  }
  int16_t stars = static_cast<int16_t>(strnlen(text, f.Width > 0 ? f.Width : 0));
  for (int16_t i = 0; i < f.Width; ++i)
    PutCell(f.Column + i, f.Row, i < stars ? '*' : ' ', f.Attr);
}

void MoveRight(Field& f) {
  if (f.Cursor == f.Width - f.Margin)
    ++f.Offset;
  else
    ++f.Cursor;
  ++f.Position;
}

void MoveLeft(Field& f) {
  if (f.Cursor == 0)
    --f.Offset;
  else
    --f.Cursor;
  --f.Position;
}

void MoveToEnd(Field& f, int16_t length) {
  if (f.Width - f.Margin >= length) {
    f.Cursor = length;
    f.Offset = 0;
  } else {
    f.Cursor = f.Width - 1;
    f.Offset = length - f.Width + 1;
  }
  f.Position = length;
}

void DeleteAt(Field& f) {
  memmove(f.Buffer + f.Position, f.Buffer + f.Position + 1, f.MaxLen - f.Position);
}

void ClearAll(Field& f) {
  memset(f.Buffer, 0, f.MaxLen + 1);
  f.Position = f.Offset = f.Cursor = 0;
}

// Typing one key. The first key of the call replaces the whole text. An
// extended key the field does not act on types nothing: it is refused and is
// not counted, so a key typed after it still replaces the text.
void Type(Field& f, int16_t key, int16_t length, int32_t* keyCount) {
  char byte = static_cast<char>(TypedChar(key));
  if (byte == 0) {
    --*keyCount;
    RejectKey();
    return;
  }
  if (*keyCount == 1) {
    ClearAll(f);
    length = 0;
  }
  if (f.Position == f.MaxLen) {
    RejectKey();
    return;
  }
  if (f.Insert) {
    if (length == f.MaxLen) {
      RejectKey();
      return;
    }
    memmove(f.Buffer + f.Position + 1, f.Buffer + f.Position, f.MaxLen - f.Position - 1);
  }
  f.Buffer[f.Position] = byte;
  MoveRight(f);
}

// Acts on one key; returns 1 and sets *result when the key leaves the field.
int HandleKey(Field& f, int16_t key, int16_t length, int32_t* keyCount, int16_t* result) {
  switch (key) {
    case KeyEnter: *result = TrimField(f.MaxLen, f.Buffer); return 1;
    case KeyEsc: *result = -27; return 1;
    case KeyUp: *result = -20; return 1;
    case KeyDown: *result = -30; return 1;
    case KeyLeft:
      if (f.Position > 0) MoveLeft(f);
      return 0;
    case KeyRight:
      if (f.Position == length)
        RejectKey();
      else
        MoveRight(f);
      return 0;
    case KeyHome: f.Position = f.Offset = f.Cursor = 0; return 0;
    case KeyEnd: MoveToEnd(f, length); return 0;
    case KeyBackspace:
      if (f.Position > 0) {
        MoveLeft(f);
        DeleteAt(f);
      }
      return 0;
    case KeyDel: DeleteAt(f); return 0;
    case KeyCtrlDel: ClearAll(f); return 0;
    case KeyIns:
      f.Insert = !f.Insert;
      CursorVisible(f.Insert ? 1 : 3);
      return 0;
    default:
      if (key >= KeyF1 && key <= KeyF10) {
        *result = static_cast<int16_t>(-(key - KeyF1 + 1));
        return 1;
      }
      Type(f, key, length, keyCount);
      return 0;
  }
}

// Backup of the initial text; the caller's buffer is rewritten so that every
// byte after the text is NUL. A text longer than maxlen is cut to maxlen.
void TakeBackup(char* buffer, int16_t maxlen) {
  size_t length = strlen(buffer);
  if (length > static_cast<size_t>(maxlen)) {
    LowBuzz();
    length = maxlen;
  }
  free(Backup);
  Backup = static_cast<char*>(malloc(maxlen + 1));
  if (!Backup) OutOfMemoryAbort();
  memset(Backup, 0, maxlen + 1);
  memcpy(Backup, buffer, length);
  memset(buffer, 0, maxlen + 1);
  memcpy(buffer, Backup, length);
}

}  // namespace

int16_t EditField(int16_t column, int16_t row, int16_t maxlen, char* buffer, int16_t attr,
                  int16_t width, int16_t masked) {
  CursorState saved;
  SaveCursor(&saved);
  CursorVisible(1);
  TakeBackup(buffer, maxlen);
  Field f{column, row, maxlen, attr, width, masked, buffer, int16_t(maxlen == width ? 0 : 1)};
  MoveToEnd(f, static_cast<int16_t>(strlen(buffer)));
  int32_t keyCount = 0;
  int16_t result = 0;
  for (;;) {
    Show(f, f.Offset);
    int16_t length = static_cast<int16_t>(strlen(buffer));
    SetCursor(f.Cursor + column, row);
    int16_t key = GetKey(0);
    ++keyCount;
    if (HandleKey(f, key, length, &keyCount, &result)) break;
  }
  if (result < 0) {
    memset(buffer, 0, maxlen + 1);
    strcpy(buffer, Backup);
  }
  Show(f, 0);
  free(Backup);
  Backup = nullptr;
  RestoreCursor(&saved);
  return result;
}

int16_t ReadPassword(int16_t column, int16_t row, int16_t maxlen, char* buffer, int16_t attr) {
  CursorVisible(1);
  int16_t count = 0;
  int16_t echo = column;
  for (;;) {
    SetCursor(echo, row);
    int16_t key = GetKey(0);
    if (key == KeyBackspace) {
      if (count > 0) {
        --echo;
        --count;
        PutCell(echo, row, ' ', attr);
        buffer[count] = 0;
      }
    } else if (key == KeyEnter) {
      CursorVisible(0);
      return static_cast<int16_t>(strlen(buffer));
    } else if (key == KeyEsc) {
      CursorVisible(0);
      memset(buffer, 0, maxlen);
      return -1;
    } else if (count >= maxlen || TypedChar(key) == 0) {
      Beep();   // full, or an extended key, which types nothing
    } else {
      buffer[count] = static_cast<char>(TypedChar(key));
      PutCell(echo, row, '*', attr);
      ++count;
      ++echo;
    }
  }
}

int16_t TrimField(int16_t maxlen, char* buffer) {
  for (int i = 0; i <= maxlen - 2; ++i)
    if (buffer[i] == 0) buffer[i] = ' ';
  for (int i = maxlen - 1; i >= 0; --i) {
    if (buffer[i] == 0) continue;
    if (buffer[i] != ' ') break;
    buffer[i] = 0;
  }
  return static_cast<int16_t>(strlen(buffer));
}

bool KeepsLongText(const char* whole, int16_t maxlen, const char* edited) {
  char shown[256] = {};
  if (!whole || maxlen >= int16_t(sizeof shown) || strlen(whole) <= size_t(maxlen)) return false;
  memcpy(shown, whole, maxlen);
  TrimField(maxlen, shown);
  return strcmp(shown, edited) == 0;
}
