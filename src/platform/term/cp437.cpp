// Code page 437 glyph table, the UTF-8 conversions built on it, and the
// glyphs' stand-ins on terminals without UTF-8.
#include "platform/cp437.h"
#include <algorithm>
#include <cstring>

namespace {

// The glyph of every code 0x00-0xFF, as the PC's character generator draws it.
constexpr char16_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code points that look like a glyph and that keyboards and fonts produce
// in its place: Greek mu for the micro sign, Greek beta for sharp s, and so on.
struct Alias { char16_t CodePoint; uint8_t Code; };
constexpr Alias kAliases[] = {
    {0x03BC, 0xE6}, {0x03B2, 0xE1}, {0x2126, 0xEA}, {0x2211, 0xE4},
    {0x220F, 0xE3}, {0x2208, 0xEE}, {0x03D5, 0xED}, {0x2205, 0xED},
    {0x00F0, 0xEB}, {0x22C5, 0xFA}, {0x2044, 0x2F},
};

// Nearest ASCII of the codes outside 0x20-0x7E, 16 to a line:
// 0x00-0x1F, then 0x7F, then 0x80-0xFF.
constexpr char kAsciiLow[] = " oov****#o#oodd*" "><|!PS-|^v><L-^v";
constexpr char kAsciiDel = '^';
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--//!<>"   // 80 90 A0
    ".:#|++++++|+++++" "++++-++++++++=++" "+++++++++++#_||\""  // B0 C0 D0
    "aBGpSsutFOOd8fen" "=+><()/~o..vn2# ";                      // E0 F0
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

// Glyphs the VT100 line-drawing set has: lines and corners by the sides they
// join (double ones drawn single), shades, and a few signs.
struct LineGlyph { uint8_t Code; char Dec; };
constexpr LineGlyph kLineDrawing[] = {
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                               // shades
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},                  // lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},                  // top left
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'},                  // top right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},                  // bottom left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},                  // bottom right
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},                  // tee right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},                  // tee left
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},                  // tee down
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},                  // tee up
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},                  // cross
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'},     // signs
    {0xE3, '{'}, {0x9C, '}'}, {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'},
};

struct Utf8Table {
  char Text[256][4];
  Utf8Table() {
    for (int code = 0; code < 256; ++code) Encode(kGlyphs[code], Text[code]);
  }
  static void Encode(char32_t cp, char* out) {
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      out[1] = 0;
    } else if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      out[2] = 0;
    } else {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      out[3] = 0;
    }
  }
};

const Utf8Table& Utf8Glyphs() {
  static const Utf8Table table;
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return kGlyphs[code]; }

const char* Cp437Utf8(uint8_t code) { return Utf8Glyphs().Text[code]; }

char Cp437Ascii(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code < 0x20) return kAsciiLow[code];
  return code == 0x7F ? kAsciiDel : kAsciiHigh[code - 0x80];
}

bool Cp437LineDrawingExact(uint8_t code) {
  static constexpr uint8_t kExact[] = {0xB1, 0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
                                       0xD9, 0xDA, 0xF8, 0xF1, 0xF3, 0xF2, 0xE3, 0x9C, 0xFA};
  for (uint8_t exact : kExact) {
    if (exact == code) return true;
  }
  return false;
}

char Cp437LineDrawing(uint8_t code) {
  for (const LineGlyph& glyph : kLineDrawing) {
    if (glyph.Code == code) return glyph.Dec;
  }
  return 0;
}

namespace {

// The way back, sorted by code point: the glyphs of codes 1-255, then the
// look-alikes of those that no glyph has.
struct ReverseTable {
  struct Pair { char32_t CodePoint; uint8_t Code; };
  Pair Pairs[256 + sizeof kAliases / sizeof kAliases[0]];
  int Count = 0;
  ReverseTable() {
    for (int code = 1; code < 256; ++code) Pairs[Count++] = {kGlyphs[code], uint8_t(code)};
    for (const Alias& alias : kAliases) Pairs[Count++] = {alias.CodePoint, alias.Code};
    std::stable_sort(Pairs, Pairs + Count, [](const Pair& a, const Pair& b) { return a.CodePoint < b.CodePoint; });
  }
};

}  // namespace

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  static const ReverseTable table;
  const ReverseTable::Pair* end = table.Pairs + table.Count;
  const ReverseTable::Pair* found = std::lower_bound(
      table.Pairs, end, codePoint, [](const ReverseTable::Pair& p, char32_t cp) { return p.CodePoint < cp; });
  return found != end && found->CodePoint == codePoint ? found->Code : -1;
}

namespace {

int32_t StartSequence(Utf8Decoder* d, uint8_t byte) {
  if (byte < 0x80) return byte;
  int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (length == 0 || byte >= 0xF5 || byte == 0xC0 || byte == 0xC1) return Utf8Invalid;
  d->Length = length;
  d->Remaining = length - 1;
  d->Value = byte & (0x7F >> length);
  return Utf8Pending;
}

bool ValidScalar(const Utf8Decoder& d) {
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (d.Value < kMinimum[d.Length]) return false;   // overlong form
  if (d.Value >= 0xD800 && d.Value <= 0xDFFF) return false;
  return d.Value <= 0x10FFFF;
}

}  // namespace

int32_t Utf8Step(Utf8Decoder* d, uint8_t byte, bool* again) {
  *again = false;
  if (d->Remaining == 0) return StartSequence(d, byte);
  if ((byte & 0xC0) != 0x80) {
    d->Remaining = 0;     // cut sequence: report it, then take the byte anew
    *again = true;
    return Utf8Invalid;
  }
  d->Value = (d->Value << 6) | (byte & 0x3F);
  if (--d->Remaining > 0) return Utf8Pending;
  return ValidScalar(*d) ? static_cast<int32_t>(d->Value) : Utf8Invalid;
}

int Utf8ToCp437(const char* text, size_t length, std::string* out, int32_t* firstDropped) {
  Utf8Decoder decoder;
  int dropped = 0;
  auto drop = [&](int32_t cp) {
    if (dropped++ == 0 && firstDropped) *firstDropped = cp;
  };
  for (size_t i = 0; i < length; ++i) {
    bool again = false;
    int32_t cp = Utf8Step(&decoder, static_cast<uint8_t>(text[i]), &again);
    if (again) --i;
    if (cp == Utf8Pending) continue;
    int code = cp == Utf8Invalid ? -1 : cp < 0x20 ? static_cast<int>(cp) : UnicodeToCp437(cp);
    if (code < 0) {
      drop(cp);
      continue;
    }
    out->push_back(static_cast<char>(code));
  }
  if (decoder.Remaining > 0) drop(Utf8Invalid);
  return dropped;
}

void Cp437ShowText(const char* text, Cp437TextSink write, void* context) {
  char piece[256];
  size_t used = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char* glyph = *p == '\n' ? "\n" : Cp437Utf8(uint8_t(*p));
    size_t length = std::strlen(glyph);
    if (used + length >= sizeof piece) {
      piece[used] = 0;
      write(piece, context);
      used = 0;
    }
    std::memcpy(piece + used, glyph, length);
    used += length;
  }
  piece[used] = 0;
  if (used > 0) write(piece, context);
}
