// Code page 437: every glyph round trips through Unicode and UTF-8; UTF-8
// decoding with invalid input.
#include <gtest/gtest.h>
#include "support/shown_text.h"

#include <cstring>
#include <set>

#include "platform/cp437.h"

namespace {

TEST(Cp437, EveryGlyphRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(cp).second) << "glyph of " << code << " used twice";
    EXPECT_EQ(UnicodeToCp437(cp), code);
    std::string back;
    const char* utf8 = Cp437Utf8(static_cast<uint8_t>(code));
    EXPECT_EQ(Utf8ToCp437(utf8, std::strlen(utf8), &back), 0);
    EXPECT_EQ(back, std::string(1, static_cast<char>(code))) << code;
  }
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');                  // NUL shows as a blank
}

TEST(Cp437, KnownGlyphs) {
  struct Case { uint8_t Code; const char* Utf8; };
  const Case cases[] = {
      {0x01, "\u263A"}, {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x82, "\u00E9"},
      {0xB0, "\u2591"}, {0xB1, "\u2592"}, {0xB2, "\u2593"}, {0xB3, "\u2502"},
      {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE0, "\u03B1"}, {0xE1, "\u00DF"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"}, {'A', "A"}, {0x00, " "},
  };
  for (const Case& c : cases) EXPECT_STREQ(Cp437Utf8(c.Code), c.Utf8) << int(c.Code);
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 0xE6);             // Greek mu for the micro sign
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);               // the euro has no code
}

// No byte but the line end reaches the terminal as a control: escape, bell,
// carriage return, tab, delete and the C1 range (0x9B is CSI on 8-bit
// terminals) all become glyphs, and nothing else of the text changes.
TEST(Cp437, ShownTextHasNoControls) {
  struct Case { const char* In; const char* Out; };
  const Case cases[] = {
      {"plain C:\\MENU.MNU\n", "plain C:\\MENU.MNU\n"},
      {"\x1b]0;x\x07\r\t\x7f", "\u2190]0;x\u2022\u266a\u25cb\u2302"},
      {"\x9b" "2J\x85\x9a", "\u00a2" "2J\u00e0\u00dc"},
      {"a\nb\n", "a\nb\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string shown = ShownText(c.In);
    EXPECT_EQ(shown, c.Out) << c.In;
    for (unsigned char b : shown) EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f)) << c.In;
  }
  // Handed on in pieces: a text longer than a piece comes out whole.
  std::string smileys;
  for (int i = 0; i < 300; ++i) smileys += "\u263a";
  EXPECT_EQ(ShownText(std::string(300, '\x01').c_str()), smileys);
}

TEST(Cp437, Utf8DecodingDropsWhatItCannotUse) {
  struct Case { std::string In; std::string Out; int Dropped; };
  const Case cases[] = {
      {"plain", "plain", 0},
      {"caf\xC3\xA9", "caf\x82", 0},
      {"\xE2\x96\x91\xE2\x96\x92", "\xB0\xB1", 0},
      {"\xE2\x82\xAC!", "!", 1},                            // euro: no form
      {"a\xFF" "b", "ab", 1},                               // byte that never occurs
      {"\x80x", "x", 1},                                    // stray continuation
      {"\xC3" "A", "A", 1},                                 // cut sequence, next byte kept
      {"\xC0\xAF", "", 2},                                  // overlong '/'
      {"\xED\xA0\x80z", "z", 1},                            // surrogate
      {"\xF0\x9F\x98\x80", "", 1},                          // valid, but no form
      {"end\xE2\x96", "end", 1},                            // cut at the end
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToCp437(c.In.data(), c.In.size(), &out), c.Dropped) << c.In;
    EXPECT_EQ(out, c.Out) << c.In;
  }
}

}  // namespace
