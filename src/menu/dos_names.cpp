// DOS file name rules shared by the station name and the menu file picker.
#include "menu/dos_names.h"
#include <cstring>
#include "platform/ascii.h"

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

bool DosNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool PlainFileName(const char* name) {
  const char* dot = strchr(name, '.');
  size_t base = dot ? size_t(dot - name) : strlen(name);
  if (base == 0 || (dot && strchr(dot + 1, '.'))) return false;
  for (const char* p = name; *p; ++p)
    if (p != dot && !DosNameChar(static_cast<unsigned char>(*p))) return false;
  return !IsDevice(name, base);
}
