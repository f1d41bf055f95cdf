// DOS file names as the program makes them: the characters a name may hold,
// and whether a typed name is a plain file name of the program's folder.
#pragma once

// Letters, digits and the punctuation DOS allows in a file name.
bool DosNameChar(unsigned char c);
// A name and an optional extension of those characters, with no drive, no
// path, no second full stop, and no device name (CON, NUL, COM1 ...).
bool PlainFileName(const char* name);
