// The line primitives of every text file the program reads or writes:
// lines end in CR LF, written explicitly; reading always drops two characters.
#pragma once
#include <cstdint>
#include <cstdio>

char* ReadLine(char* buffer, int size, FILE* file);
int WriteLine(const char* text, FILE* file);   // 0, or -1 on a write error
int16_t CutTail(char* text, int16_t n);         // characters removed

// The one reader of raw lines: the bytes up to and including the next LF, of
// which at most size - 1 are stored, then a NUL; the rest of a longer line
// is left for the next read. Length counts the bytes stored (NUL bytes too),
// -1 at the end of the file; EndsInLf tells whether the last of them is LF.
struct TextLine {
  int Length;
  bool EndsInLf;
};
TextLine ReadTextLine(char* buffer, int size, FILE* file);

// As ReadLine, and true only when a whole line was read: it ended in LF
// within size - 1 bytes and held no NUL byte. False for a line cut by the
// buffer size or by the end of the file, and at the end of the file.
bool ReadWholeLine(char* buffer, int size, FILE* file);
