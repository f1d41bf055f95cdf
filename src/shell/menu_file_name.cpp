// The -M value is checked whole at start-up: a folder, a drive or a character
// DOS does not allow would otherwise be cut to 12 characters and only fail at
// the first save.
#include "shell/menu_file_name.h"
#include <cstdio>
#include "menu/dos_names.h"
#include "shell/cycle_services.h"
#include "shell/station_name.h"

void CheckMenuSwitch(const char* value) {
  NameFault fault = value && *value ? PlainNameFault(value) : NameFits;
  if (fault == NameFits) return;
  static char shown[28], message[96];
  ShortenedValue(value, shown, sizeof shown);
  const char* why = fault == NameInFolder ? "is not a plain file name: name it without a folder"
                    : fault == NameBadChar ? "holds a character a file name cannot hold"
                    : fault == NameDevice  ? "is the name of a DOS device"
                                           : "is not a DOS file name";
  snprintf(message, sizeof message, "Menu file \"%s\" %s", shown, why);
  ExitProgram(2, message);
}
