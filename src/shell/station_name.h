// The station name as a DOS file name: the base of the launch batch file and
// the default menu file, kept inside the program's folder.
#pragma once

constexpr int StationBaseSize = 9;   // at most 8 characters and the terminator

// Makes base the DOS file name of a station value: upper-cased, characters
// not allowed in a DOS name dropped, cut to 8. 0, or -1 when nothing is left.
int StationBaseName(const char* value, char* base);
// A printable, shortened copy of a value for a message (size >= 8).
void PrintableValue(const char* value, char* out, int size);
