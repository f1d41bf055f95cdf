// Turning the QUINMOX value into a file name base that DOS accepts, so the
// station's files always stay in the program's folder, and telling whether
// that changed the value.
#include "shell/station_name.h"
#include <cstring>
#include "menu/dos_names.h"
#include "platform/ascii.h"

namespace {

// The characters a station name keeps: letters, digits and the punctuation
// of DOS names that needs no quoting; the start script keeps the same ones.
bool StationNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

}  // namespace

StationNameFault StationBaseName(const char* value, char* base) {
  int n = 0, kept = 0;
  bool dropped = false;
  for (const char* p = value; *p; ++p) {
    if (!StationNameChar((unsigned char)*p)) {
      dropped = true;
      continue;
    }
    ++kept;
    if (n < StationBaseSize - 1) base[n++] = UpperAscii(*p);
  }
  base[n] = 0;
  if (n == 0) return StationNameEmpty;
  if (dropped) return StationNameBadChars;
  if (kept > n) return StationNameTooLong;
  return PlainFileName(base) ? StationNameFits : StationNameDevice;
}

void ShortenedValue(const char* value, char* out, int size) {
  size_t length = strlen(value);
  if (length < size_t(size)) {
    memcpy(out, value, length + 1);
    return;
  }
  memcpy(out, value, size_t(size) - 4);
  memcpy(out + size - 4, "...", 4);
}
