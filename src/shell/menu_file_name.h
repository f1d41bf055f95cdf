// The -M value: a menu file of the program folder, named without a folder.
#pragma once

// True for a DOS file name without drive or folder: a name of DOS characters
// and at most one full stop, with something before it and after it.
bool PlainDosFileName(const char* name);
// Ends the start with status 2 when a -M value is not empty and not a plain
// DOS file name. value is the whole value, before it is cut to 12 characters.
void CheckMenuSwitch(const char* value);
