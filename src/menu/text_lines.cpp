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

bool ReadWholeLine(char* buffer, int size, FILE* file) {
  if (size < 1) return false;
  if (!fgets(buffer, size, file)) {
    buffer[0] = 0;
    return false;
  }
  // strlen stops at a NUL byte, so the line is whole only when the last byte
  // before the first NUL is the LF that ended the read.
  size_t length = strlen(buffer);
  bool whole = length > 0 && buffer[length - 1] == '\n';
  CutTail(buffer, 2);
  return whole;
}

int WriteLine(const char* text, FILE* file) {
  size_t length = strlen(text);
  if (fwrite(text, 1, length, file) != length) return -1;
  if (fwrite("\r\n", 1, 2, file) != 2) return -1;
  return 0;
}
