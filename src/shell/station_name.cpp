// Turning the QUINMOX value into a file name base that DOS accepts, so the
// station's files always stay in the program's folder.
#include "shell/station_name.h"
#include <cstring>
#include "menu/dos_names.h"
#include "tui/ascii.h"

int StationBaseName(const char* value, char* base) {
  int n = 0;
  for (const char* p = value; *p && n < StationBaseSize - 1; ++p)
    if (DosNameChar((unsigned char)*p)) base[n++] = UpperAscii(*p);
  base[n] = 0;
  return n > 0 ? 0 : -1;
}

void PrintableValue(const char* value, char* out, int size) {
  int limit = size - 1;
  int n = 0;
  int length = (int)strlen(value);
  if (length > limit) limit -= 3;   // room for "..."
  for (const char* p = value; *p && n < limit; ++p) {
    unsigned char c = (unsigned char)*p;
    out[n++] = (c >= 32 && c < 127) ? char(c) : '?';
  }
  if (length > size - 1) {
    memcpy(out + n, "...", 3);
    n += 3;
  }
  out[n] = 0;
}
