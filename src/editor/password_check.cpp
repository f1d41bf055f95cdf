// The password prompt of run mode: a one-line panel that reads the entry's
// password masked and compares it, ignoring the case of ASCII letters only.
#include "editor/password_check.h"
#include <cstring>
#include "navigator/status_line.h"
#include "platform/ascii.h"
#include "shell/globals.h"
#include "tui/line_input.h"
#include "tui/regions.h"
#include "tui/screen_output.h"

namespace {

constexpr int16_t PasswordLength = 30;
char PasswordInput[32];   // scratch for one prompt; cleared before and after

// 0 when the two texts are equal to their ends, letters a-z folded to A-Z.
int16_t ComparePassword(const char* typed, const char* stored) {
  const uint8_t* a = reinterpret_cast<const uint8_t*>(typed);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(stored);
  for (;; ++a, ++b) {
    uint8_t x = uint8_t(UpperAscii(char(*a))), y = uint8_t(UpperAscii(char(*b)));
    if (x != y) return x < y ? -2 : 1;   // never -1: that means Escape
    if (x == 0) return 0;
  }
}

}  // namespace

int16_t CheckEntryPassword(const MenuNode* entry) {
  if (entry->Password == nullptr || entry->Password[0] == 0) return 0;
  const int16_t attr = DisplaySettings.DesktopInput;
  SavedRegion band(1, 11, 80, 14);
  memset(PasswordInput, 0, sizeof PasswordInput);
  DrawPanel(15, 11, 65, 13, 1, attr, attr, 8);
  PutString(17, 12, 0, "Password = ", attr);
  ShowStatus("Input the password to gain access to the selected item, press ESCAPE to cancel");
  int16_t got = ReadPassword(28, 12, PasswordLength, PasswordInput, attr);
  band.Restore();
  int16_t result = got < 0 ? -1 : ComparePassword(PasswordInput, entry->Password);
  // The typed secret does not stay in memory after the check.
  memset(PasswordInput, 0, sizeof PasswordInput);
  return result;
}
