// DOS file name rules shared by the station name, the -M switch and the menu
// file picker. The characters are DOS's own rule, the one its listing uses.
#include "menu/dos_names.h"
#include <cstring>
#include "platform/ascii.h"
#include "platform/pc.h"

namespace {

// The names DOS gives to devices, whatever the extension.
const char* const DeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1", "COM2",
                                   "COM3", "COM4", "COM5", "COM6", "COM7",   "COM8", "COM9",
                                   "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",   "LPT6", "LPT7",
                                   "LPT8", "LPT9"};

bool IsDevice(const char* base, size_t length) {
  char upper[8];
  if (length >= sizeof upper) return false;
  for (size_t i = 0; i < length; ++i) upper[i] = UpperAscii(base[i]);
  upper[length] = 0;
  for (const char* device : DeviceNames)
    if (strcmp(upper, device) == 0) return true;
  return false;
}

}  // namespace

NameFault PlainNameFault(const char* name) {
  if (strpbrk(name, ":\\/")) return NameInFolder;
  for (const char* p = name; *p; ++p)
    if (!DosNameChar(static_cast<unsigned char>(*p))) return NameBadChar;
  const char* dot = strchr(name, '.');
  if (dot && strchr(dot + 1, '.')) return NameExtraStop;
  size_t base = dot ? size_t(dot - name) : strlen(name);
  if (base == 0) return NameEmpty;
  return IsDevice(name, base) ? NameDevice : NameFits;
}

bool PlainFileName(const char* name) { return PlainNameFault(name) == NameFits; }

bool ShortFileName(const char* name) {
  const char* dot = strchr(name, '.');
  size_t base = dot ? size_t(dot - name) : strlen(name);
  size_t extension = dot ? strlen(dot + 1) : 0;
  return base <= 8 && (!dot || (extension >= 1 && extension <= 3));
}
