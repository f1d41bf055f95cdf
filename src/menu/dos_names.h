// DOS file names as the program makes them: whether a typed name is a plain
// file name of the program's folder, and why not.
#pragma once
#include <cstdint>

// The first fault of a name as a plain file name, in the order checked.
enum NameFault : int16_t {
  NameFits = 0,
  NameInFolder,    // a drive or folder part (":", "\", "/")
  NameBadChar,     // a character DOS does not allow (DosNameChar)
  NameExtraStop,   // a second full stop
  NameEmpty,       // nothing before the full stop
  NameDevice,      // CON, NUL, COM1 ..., whatever the extension
};
NameFault PlainNameFault(const char* name);
// A name and an optional extension of the characters DOS allows, with no
// drive, no path, no second full stop, and no device name.
bool PlainFileName(const char* name);
// Whether a plain file name keeps its form on the disk: at most 8 characters,
// then optionally a full stop and 1 to 3 more. A longer part would be cut,
// and a full stop with nothing after it dropped.
bool ShortFileName(const char* name);
