// The line primitives of every text file the program reads or writes:
// lines end in CR LF, written explicitly; reading always drops two characters.
#pragma once
#include <cstdint>
#include <cstdio>

char* ReadLine(char* buffer, int size, FILE* file);
int WriteLine(const char* text, FILE* file);   // 0, or -1 on a write error
int16_t CutTail(char* text, int16_t n);         // characters removed
