// The line primitives of every text file the program reads or writes:
// lines end in CR LF, written explicitly; reading always drops two characters.
#pragma once
#include <cstdint>
#include <cstdio>

char* ReadLine(char* buffer, int size, FILE* file);
int WriteLine(const char* text, FILE* file);   // 0, or -1 on a write error
int16_t CutTail(char* text, int16_t n);         // characters removed

// As ReadLine, and true only when a whole line was read: it ended in LF
// within size - 1 bytes and held no NUL byte. False for a line cut by the
// buffer size or by the end of the file, and at the end of the file.
bool ReadWholeLine(char* buffer, int size, FILE* file);
