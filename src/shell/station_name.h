// The station name as a DOS file name: the base of the launch batch file and
// the default menu file, kept inside the program's folder and never shared
// by two different names.
#pragma once

constexpr int StationBaseSize = 9;   // at most 8 characters and the terminator

// What a station value is as a DOS file name base.
enum StationNameFault {
  StationNameFits = 0,        // the value itself, upper-cased
  StationNameEmpty = -1,      // nothing a DOS name can hold
  StationNameBadChars = -2,   // characters a DOS name cannot hold
  StationNameTooLong = -3,    // more than 8 characters
  StationNameDevice = -4,     // the name of a DOS device (CON, NUL, COM1 ...)
};

// Makes base the DOS file name of a station value: upper-cased, characters
// not allowed in a DOS name dropped, cut to 8. Any result but StationNameFits
// means two different values could share the base, so the value is refused.
StationNameFault StationBaseName(const char* value, char* base);
// The value cut for a message, "..." marking the cut (size >= 8).
void ShortenedValue(const char* value, char* out, int size);
