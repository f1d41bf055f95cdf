// Code page 437 as Unicode: the glyph of each of the 256 character codes
// (control range included) and the way back from UTF-8 text to those codes;
// and the glyphs for terminals without UTF-8: the VT100 line-drawing set
// and the nearest ASCII character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Unicode code point of the glyph the PC shows for a character code. Code 0
// shows as a blank (U+0020); every other code has its own glyph.
char32_t Cp437ToUnicode(uint8_t code);
// The glyph as UTF-8 (1-3 bytes, NUL-terminated, static storage).
const char* Cp437Utf8(uint8_t code);
// Text of the PC as the host terminal shows it: every character as its glyph
// in UTF-8, control characters too, so none of them reaches the terminal as
// a control; only the line end stays. The one filter for outside text (file
// names, station names, messages) on its way to the terminal. Handed to
// `write` a piece at a time from a buffer of its own, so that showing a
// message takes no memory.
using Cp437TextSink = void (*)(const char* piece, void* context);
void Cp437ShowText(const char* text, Cp437TextSink write, void* context);
// Code page 437 code of a code point, or -1 when it has none. Code 0 is never
// returned (U+0020 is 0x20); a few look-alike code points map too (U+03BC, U+03B2).
int UnicodeToCp437(char32_t codePoint);

// The nearest printable ASCII character (0x20-0x7E) to the glyph: letters
// without their accents, '-' '|' '=' '+' for lines and corners, and so on.
char Cp437Ascii(uint8_t code);
// The character of the VT100 line-drawing set (DEC special graphics, 0x5F-0x7E)
// that shows the glyph, or 0 when the set has none. Double lines are drawn
// as single ones; the three shades are the set's checkerboard.
char Cp437LineDrawing(uint8_t code);
// Whether that line-drawing character is the very glyph (single lines and
// corners, the middle shade, a few signs), not just the nearest one.
bool Cp437LineDrawingExact(uint8_t code);

// Incremental UTF-8 decoder: one byte at a time. Invalid bytes (stray
// continuation bytes, overlong or surrogate forms, cut sequences) give
// Utf8Invalid; the byte that broke a sequence is then decoded afresh.
constexpr int32_t Utf8Pending = -1;
constexpr int32_t Utf8Invalid = -2;
struct Utf8Decoder {
  uint32_t Value = 0;
  int Remaining = 0;     // continuation bytes still expected
  int Length = 0;        // length of the sequence being read
};
// Returns a code point, Utf8Pending, or Utf8Invalid. When a byte breaks a
// sequence, *again is set: the caller feeds the same byte once more.
int32_t Utf8Step(Utf8Decoder* decoder, uint8_t byte, bool* again);

// Whole text: UTF-8 to code page 437; code points without a form are
// dropped, invalid bytes too. Returns the number of dropped code points/bytes;
// *firstDropped (when given) is the first dropped code point, or Utf8Invalid.
int Utf8ToCp437(const char* text, size_t length, std::string* out, int32_t* firstDropped = nullptr);
