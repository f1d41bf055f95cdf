// Letter case of the ASCII letters a-z, the only ones that DOS names,
// switches, passwords and letter searches fold; every other byte stays.
#pragma once

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
