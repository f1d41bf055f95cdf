// ReadLine, WriteLine and CutTail: lines of text ended by CR LF.
#include "menu/text_lines.h"
#include <cstring>

int16_t CutTail(char* text, int16_t n) {
  size_t length = strlen(text);
  size_t cut = n < 0 ? 0 : (length < size_t(n) ? length : size_t(n));
  memset(text + length - cut, 0, cut);
  return int16_t(cut);
}

// At the end of the file the buffer is left empty rather than holding the
// previous line's text.
char* ReadLine(char* buffer, int size, FILE* file) {
  ReadWholeLine(buffer, size, file);
  return buffer;
}

// Byte by byte from the stream's own buffer: no call per line into the
// library and no second pass to find the length.
TextLine ReadTextLine(char* buffer, int size, FILE* file) {
  if (size < 1) return {-1, false};
  int n = 0;
  int c = 0;
  while (n < size - 1 && (c = getc_unlocked(file)) != EOF) {
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  if (n == 0) return {c == EOF ? -1 : 0, false};
  return {n, buffer[n - 1] == '\n'};
}

bool ReadWholeLine(char* buffer, int size, FILE* file) {
  TextLine line = ReadTextLine(buffer, size, file);
  if (line.Length < 0) return false;
  bool whole = line.EndsInLf && !memchr(buffer, 0, size_t(line.Length));
  if (!whole) {
    CutTail(buffer, 2);   // the text before a NUL loses two characters
    return false;
  }
  int kept = line.Length >= 2 ? line.Length - 2 : 0;
  buffer[kept] = buffer[line.Length - 1] = 0;
  return true;
}

int WriteLine(const char* text, FILE* file) {
  size_t length = strlen(text);
  if (fwrite(text, 1, length, file) != length) return -1;
  if (fwrite("\r\n", 1, 2, file) != 2) return -1;
  return 0;
}
