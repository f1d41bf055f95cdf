// The -M value is checked whole at start-up: a folder, a drive or a character
// DOS does not allow would otherwise be cut to 12 characters and only fail at
// the first save.
#include "shell/menu_file_name.h"
#include <cstdio>
#include <cstring>
#include "shell/startup.h"
#include "shell/station_name.h"

bool PlainDosFileName(const char* name) {
  const char* dot = strchr(name, '.');
  if (dot == name || (dot && (dot[1] == 0 || strchr(dot + 1, '.')))) return false;
  for (const char* p = name; *p; ++p)
    if (p != dot && !DosNameChar((unsigned char)*p)) return false;
  return *name != 0;
}

void CheckMenuSwitch(const char* value) {
  if (!value || !*value || PlainDosFileName(value)) return;
  static char shown[28], message[96];
  PrintableValue(value, shown, sizeof shown);
  snprintf(message, sizeof message,
           "Menu file \"%s\" is not a plain file name: name it without a folder", shown);
  ExitProgram(2, message);
}
