// The coded password field: the text's length and its bytes, each byte
// complemented, rotated and chained to the previous number, as hex numbers.
#include <cstdio>
#include <cstring>
#include "menu/menu_file.h"
#include "menu/text_lines.h"

namespace {

char CodedLine[100];    // one coded line as read
char CodedOutput[MaxCodedLine + 1];   // one coded line as it is built

// Rotation of byte i: 1..8, then 1 again.
int NextRotation(int k) { return k == 8 ? 1 : k + 1; }

// Each byte's value as a hex digit, or -1: one look-up a digit.
struct HexDigits {
  int8_t Of[256];
};
constexpr HexDigits MakeHexDigits() {
  HexDigits digits = {};
  for (int c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9') digits.Of[c] = int8_t(c - '0');
    else if (c >= 'A' && c <= 'F') digits.Of[c] = int8_t(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digits.Of[c] = int8_t(c - 'a' + 10);
    else digits.Of[c] = -1;
  }
  return digits;
}
constexpr HexDigits Hex = MakeHexDigits();

int HexDigit(char c) { return Hex.Of[uint8_t(c)]; }

// One hex number of any length at *p, its low 8 bits in *value; afterwards
// *p is past the number and its comma. False when there is no number there
// or it is followed by anything but a comma or the end of the line.
inline bool NextHexNumber(const char** p, uint8_t* value) {
  const char* s = *p;
  int digit = HexDigit(*s);
  if (digit < 0) return false;
  unsigned v = 0;
  for (; digit >= 0; digit = HexDigit(*++s)) v = (v * 16 + unsigned(digit)) & 0xFF;
  if (*s != ',' && *s != 0) return false;
  if (*s == ',') {
    ++s;
    if (*s == 0) return false;   // a comma must be followed by a number
  }
  *p = s;
  *value = uint8_t(v);
  return true;
}

// The rest of the line: any further numbers, which are not used.
bool OnlyHexNumbersLeft(const char* p) {
  uint8_t unused = 0;
  while (*p) {
    if (!NextHexNumber(&p, &unused)) return false;
  }
  return true;
}

}  // namespace

uint8_t RotateLeft8(uint8_t value, int n) {
  n = ((n % 8) + 8) % 8;
  return n ? uint8_t((value << n) | (value >> (8 - n))) : value;
}

uint8_t RotateRight8(uint8_t value, int n) {
  n = ((n % 8) + 8) % 8;
  return n ? uint8_t((value >> n) | (value << (8 - n))) : value;
}

int DecodeCodedLine(const char* line, char* buffer) {
  memset(buffer, 0, 32);
  const char* p = line;
  uint8_t length = 0;
  if (!NextHexNumber(&p, &length) || length > MaxNameText) return -1;
  uint8_t prev = length;
  int k = 1;
  for (int i = 0; i < length; ++i) {
    uint8_t e = 0;
    if (!NextHexNumber(&p, &e)) return -1;
    uint8_t d = uint8_t(e - prev);
    prev = e;
    buffer[i] = char(uint8_t(~RotateRight8(d, k)));
    k = NextRotation(k);
  }
  return OnlyHexNumbersLeft(p) ? 0 : -1;
}

int ReadCodedFieldChecked(char* buffer, FILE* file) {
  memset(buffer, 0, 32);
  if (!ReadWholeLine(CodedLine, sizeof CodedLine, file)) return -1;
  return DecodeCodedLine(CodedLine, buffer);
}

void ReadCodedField(char* buffer, FILE* file) { ReadCodedFieldChecked(buffer, file); }

int WriteCodedField(const char* text, FILE* file) { return WriteLine(EncodeCodedLine(text), file); }

// Texts longer than the reader takes are coded cut to 31 bytes.
char* EncodeCodedText(const char* text, char* out) {
  static const char hex[] = "0123456789ABCDEF";
  size_t length = text[0] ? strnlen(text, MaxNameText) : 0;   // most passwords are empty
  char* p = out;
  auto put = [&p](uint8_t byte) {
    *p++ = hex[byte >> 4];
    *p++ = hex[byte & 15];
  };
  put(uint8_t(length));
  uint8_t prev = uint8_t(length);
  int k = 1;
  for (size_t i = 0; i < length; ++i) {
    uint8_t r = RotateLeft8(uint8_t(~uint8_t(text[i])), k);
    prev = uint8_t(r + prev);
    *p++ = ',';
    put(prev);
    k = NextRotation(k);
  }
  return p;
}

const char* EncodeCodedLine(const char* text) {
  *EncodeCodedText(text, CodedOutput) = 0;
  return CodedOutput;
}
