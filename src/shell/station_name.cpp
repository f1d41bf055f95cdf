// Turning the QUINMOX value into a file name base that DOS accepts, so the
// station's files always stay in the program's folder, and telling whether
// that changed the value.
#include "shell/station_name.h"
#include <cstring>
#include "menu/dos_names.h"
#include "platform/ascii.h"

StationNameFault StationBaseName(const char* value, char* base) {
  int n = 0, kept = 0;
  bool dropped = false;
  for (const char* p = value; *p; ++p) {
    if (!DosNameChar((unsigned char)*p)) {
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
