// The -M value: a menu file of the program folder, named without a folder.
#pragma once

// Ends the start with status 2 when a -M value is not empty and not a plain
// DOS file name. value is the whole value, before it is cut to 12 characters.
void CheckMenuSwitch(const char* value);
