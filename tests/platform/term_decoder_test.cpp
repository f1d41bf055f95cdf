// Terminal decoder: the key sequences of xterm, rxvt, tmux/screen and the
// Linux console, whole and byte by byte; Esc timing; Alt; mouse, through
// the screen's place on the terminal; UTF-8; reports; unknown sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/term/term_decoder.h"

namespace {

int Code(const TermEvent& e) { return e.Char ? e.Char : 1000 + e.Scan; }

// Key codes of every key event, and "B" for breaks, as one string.
std::string Codes(const std::vector<TermEvent>& events) {
  std::string out;
  for (const TermEvent& e : events) {
    if (!out.empty()) out += ",";
    if (e.Kind == TermEventKind::Key) out += std::to_string(Code(e));
    else if (e.Kind == TermEventKind::Break) out += "B";
    else out += "?";
  }
  return out;
}

std::string DecodeWhole(TermFamily family, const std::string& bytes) {
  TermDecoder decoder(family);
  std::vector<TermEvent> events;
  decoder.Feed(bytes, 0, &events);
  decoder.Expire(1, &events);
  return Codes(events);
}

std::string DecodeBytes(TermFamily family, const std::string& bytes) {
  TermDecoder decoder(family);
  std::vector<TermEvent> events;
  for (char c : bytes) decoder.Feed(std::string(1, c), 0, &events);
  decoder.Expire(1, &events);
  return Codes(events);
}

struct KeyCase { const char* Bytes; int Code; };

// Sent alike by all four families.
const KeyCase kCommon[] = {
    {"\x1b[A", 1072}, {"\x1b[B", 1080}, {"\x1b[C", 1077}, {"\x1b[D", 1075},
    {"\x1b[5~", 1073}, {"\x1b[6~", 1081}, {"\x1b[2~", 1082}, {"\x1b[3~", 1083},
    {"\x1b[17~", 1064}, {"\x1b[18~", 1065}, {"\x1b[19~", 1066}, {"\x1b[20~", 1067},
    {"\x1b[21~", 1068},
    {"\x1b" "e", 1018}, {"\x1b" "i", 1023}, {"\x1b" "p", 1025}, {"\x1b" "d", 1032},
    {"\x1b" "x", 1045}, {"\x1b" "c", 1046}, {"\x1b" "b", 1048}, {"\x1b" "m", 1050},
    {"\x1b" "X", 1045},                                   // Alt+Shift+x
    {"\x7f", 8}, {"\x08", 8}, {"\t", 9}, {"\r", 13}, {"\n", 13}, {" ", 32},
    {"a", 97}, {"Z", 90}, {"\x01", 1}, {"\x00", 1003},    // Ctrl+A; NUL is Ctrl+2
    {"\x1b[Z", 1015},                                     // Shift+Tab
};

struct FamilyCase { TermFamily Family; KeyCase Key; };
const FamilyCase kFamilies[] = {
    // xterm: SS3 F1-F4, CSI H/F Home/End, modifier parameter.
    {TermFamily::Xterm, {"\x1bOP", 1059}}, {TermFamily::Xterm, {"\x1bOQ", 1060}},
    {TermFamily::Xterm, {"\x1bOR", 1061}}, {TermFamily::Xterm, {"\x1bOS", 1062}},
    {TermFamily::Xterm, {"\x1b[15~", 1063}},
    {TermFamily::Xterm, {"\x1b[15;2~", 1088}}, {TermFamily::Xterm, {"\x1b[17;2~", 1089}},
    {TermFamily::Xterm, {"\x1b[18;2~", 1090}}, {TermFamily::Xterm, {"\x1b[19;2~", 1091}},
    {TermFamily::Xterm, {"\x1b[15;3~", 1108}}, {TermFamily::Xterm, {"\x1b[17;3~", 1109}},
    {TermFamily::Xterm, {"\x1b[18;3~", 1110}}, {TermFamily::Xterm, {"\x1b[19;3~", 1111}},
    {TermFamily::Xterm, {"\x1b[H", 1071}}, {TermFamily::Xterm, {"\x1b[F", 1079}},
    {TermFamily::Xterm, {"\x1bOH", 1071}}, {TermFamily::Xterm, {"\x1bOF", 1079}},
    {TermFamily::Xterm, {"\x1bOA", 1072}},                // application cursor mode
    {TermFamily::Xterm, {"\x1b[3;5~", 1147}},             // Ctrl+Del
    {TermFamily::Xterm, {"\x1b[1;5A", 1141}},             // Ctrl+Up
    {TermFamily::Xterm, {"\x1b[1;2P", 1084}},             // Shift+F1
    {TermFamily::Xterm, {"\x1b[1;3D", 1155}},             // Alt+Left
    {TermFamily::Xterm, {"\x1bO2P", 1084}},               // old xterm: modifier in SS3
    {TermFamily::Xterm, {"\x1b[1;2R", 1086}},             // Shift+F3, not a position report
    // rxvt: [11~-[14~, [7~/[8~, $ ^ suffixes, Shift+F keys as F11+, ESC-prefixed Alt.
    {TermFamily::Rxvt, {"\x1b[11~", 1059}}, {TermFamily::Rxvt, {"\x1b[12~", 1060}},
    {TermFamily::Rxvt, {"\x1b[13~", 1061}}, {TermFamily::Rxvt, {"\x1b[14~", 1062}},
    {TermFamily::Rxvt, {"\x1b[15~", 1063}},
    {TermFamily::Rxvt, {"\x1b[28~", 1088}}, {TermFamily::Rxvt, {"\x1b[29~", 1089}},
    {TermFamily::Rxvt, {"\x1b[31~", 1090}}, {TermFamily::Rxvt, {"\x1b[32~", 1091}},
    {TermFamily::Rxvt, {"\x1b\x1b[15~", 1108}}, {TermFamily::Rxvt, {"\x1b\x1b[17~", 1109}},
    {TermFamily::Rxvt, {"\x1b\x1b[18~", 1110}}, {TermFamily::Rxvt, {"\x1b\x1b[19~", 1111}},
    {TermFamily::Rxvt, {"\x1b[7~", 1071}}, {TermFamily::Rxvt, {"\x1b[8~", 1079}},
    {TermFamily::Rxvt, {"\x1b[3^", 1147}},                // Ctrl+Del
    {TermFamily::Rxvt, {"\x1b[3$", 1083}},                // Shift+Del: plain Del on the PC
    {TermFamily::Rxvt, {"\x1b[7^", 1119}},                // Ctrl+Home
    {TermFamily::Rxvt, {"\x1b" "Od", 1115}},              // Ctrl+Left
    {TermFamily::Rxvt, {"\x1b[a", 1072}},                 // Shift+Up
    {TermFamily::Rxvt, {"\x1b[17^", 1099}},               // Ctrl+F6
    // tmux and screen: SS3 F1-F4, [1~/[4~ Home/End, xterm's modifiers.
    {TermFamily::Screen, {"\x1bOP", 1059}}, {TermFamily::Screen, {"\x1bOQ", 1060}},
    {TermFamily::Screen, {"\x1bOR", 1061}}, {TermFamily::Screen, {"\x1bOS", 1062}},
    {TermFamily::Screen, {"\x1b[15~", 1063}},
    {TermFamily::Screen, {"\x1b[15;2~", 1088}}, {TermFamily::Screen, {"\x1b[17;2~", 1089}},
    {TermFamily::Screen, {"\x1b[18;2~", 1090}}, {TermFamily::Screen, {"\x1b[19;2~", 1091}},
    {TermFamily::Screen, {"\x1b[15;3~", 1108}}, {TermFamily::Screen, {"\x1b[17;3~", 1109}},
    {TermFamily::Screen, {"\x1b[18;3~", 1110}}, {TermFamily::Screen, {"\x1b[19;3~", 1111}},
    {TermFamily::Screen, {"\x1b[1~", 1071}}, {TermFamily::Screen, {"\x1b[4~", 1079}},
    {TermFamily::Screen, {"\x1b[3;5~", 1147}}, {TermFamily::Screen, {"\x1b[1;5H", 1119}},
    // Linux console: CSI [ A-E for F1-F5, Shift+F as F11+, Esc before F5-F8.
    {TermFamily::Linux, {"\x1b[[A", 1059}}, {TermFamily::Linux, {"\x1b[[B", 1060}},
    {TermFamily::Linux, {"\x1b[[C", 1061}}, {TermFamily::Linux, {"\x1b[[D", 1062}},
    {TermFamily::Linux, {"\x1b[[E", 1063}},
    {TermFamily::Linux, {"\x1b[28~", 1088}}, {TermFamily::Linux, {"\x1b[29~", 1089}},
    {TermFamily::Linux, {"\x1b[31~", 1090}}, {TermFamily::Linux, {"\x1b[32~", 1091}},
    {TermFamily::Linux, {"\x1b\x1b[[E", 1108}}, {TermFamily::Linux, {"\x1b\x1b[17~", 1109}},
    {TermFamily::Linux, {"\x1b\x1b[18~", 1110}}, {TermFamily::Linux, {"\x1b\x1b[19~", 1111}},
    {TermFamily::Linux, {"\x1b[1~", 1071}}, {TermFamily::Linux, {"\x1b[4~", 1079}},
    {TermFamily::Linux, {"\x1b[G", 1076}},                // keypad 5
};

TEST(TermDecoderKeys, EveryFamilyWholeAndByteByByte) {
  const TermFamily all[] = {TermFamily::Xterm, TermFamily::Rxvt, TermFamily::Screen,
                            TermFamily::Linux};
  auto check = [](TermFamily family, const KeyCase& key) {
    std::string bytes(key.Bytes, key.Bytes[0] ? std::strlen(key.Bytes) : 1);
    std::string want = std::to_string(key.Code);
    EXPECT_EQ(DecodeWhole(family, bytes), want) << int(family) << " " << bytes.substr(1);
    EXPECT_EQ(DecodeBytes(family, bytes), want) << int(family) << " " << bytes.substr(1);
  };
  for (TermFamily family : all)
    for (const KeyCase& key : kCommon) check(family, key);
  for (const FamilyCase& c : kFamilies) check(c.Family, c.Key);
}

TEST(TermDecoderKeys, SeveralKeysInOneRead) {
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\x1bOPab\x1b[15;2~\x1bx\r"), "1059,97,98,1088,1045,13");
  EXPECT_EQ(DecodeWhole(TermFamily::Linux, "\x1b[[A\x1b[[Bq"), "1059,1060,113");
}

TEST(TermDecoderEsc, LoneEscAfterTimeout) {
  TermDecoder decoder(TermFamily::Xterm, 0.03);
  std::vector<TermEvent> events;
  decoder.Feed("\x1b", 10.0, &events);
  EXPECT_TRUE(events.empty());
  EXPECT_NEAR(decoder.TimeLeft(10.0), 0.03, 1e-9);
  decoder.Expire(10.01, &events);
  EXPECT_TRUE(events.empty());
  decoder.Expire(10.04, &events);
  EXPECT_EQ(Codes(events), "27");
  EXPECT_LT(decoder.TimeLeft(10.04), 0);

  // A key after the timeout is a key of its own, not Alt.
  events.clear();
  decoder.Feed("\x1b", 11.0, &events);
  decoder.Feed("x", 11.2, &events);
  EXPECT_EQ(Codes(events), "27,120");
}

// A slow serial line trickles a sequence in byte by byte: the wait runs from
// the last byte, so a 12-byte mouse report at 2,400 baud (4.2 ms a byte,
// 46 ms in all) is one report, and a key at 1,200 baud one key; a pause
// longer than the wait cuts it.
TEST(TermDecoderEsc, WaitRunsFromTheLastByte) {
  auto trickle = [](const std::string& bytes, double gap, size_t pauseAt) {
    TermDecoder decoder(TermFamily::Xterm);
    std::vector<TermEvent> events;
    double now = 1.0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      now += i == pauseAt ? 0.05 : gap;
      decoder.Expire(now, &events);
      decoder.Feed(bytes.substr(i, 1), now, &events);
    }
    decoder.Expire(now + 1, &events);
    return events;
  };
  std::vector<TermEvent> mouse = trickle("\x1b[<0;10;5M", 10.0 / 2400, SIZE_MAX);
  ASSERT_EQ(mouse.size(), 1u);
  EXPECT_EQ(mouse[0].Kind, TermEventKind::Mouse);
  EXPECT_EQ(Codes(trickle("\x1b[15;3~", 10.0 / 1200, SIZE_MAX)), "1108");   // 1,200 baud
  EXPECT_EQ(Codes(trickle("\x1b[A", 0.001, 1)), "27,91,65");               // cut after the ESC
}

TEST(TermDecoderEsc, EscResolvedAtOnceWhenNothingCanFollow) {
  struct Case { const char* Bytes; size_t Length; const char* Codes; };
  const Case cases[] = {
      {"\x1b\x01", 2, "27,1"},                 // a control byte cannot continue
      {"\x1b\x03", 2, "27,B"},
      {"\x1b\x7f", 2, "1014"},                 // Alt+Backspace
      {"\x1b\r", 2, "1028"},                   // Alt+Enter
      {"\x1b\xc3\xa9", 3, "130"},              // Alt+é: the character alone
  };
  for (const Case& c : cases) {
    TermDecoder decoder;
    std::vector<TermEvent> events;
    decoder.Feed(std::string(c.Bytes, c.Length), 0, &events);
    EXPECT_EQ(Codes(events), c.Codes) << c.Bytes + 1;   // no Expire needed
  }
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\x1b\x1b"), "27,27");
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\x1b["), "1026");   // Alt+[
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\x1bO"), "1024");   // Alt+O
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\x1b\x1bx"), "27,1045");
}

// Alt+F5-F8 switch consoles on the Linux console (and window managers take
// them elsewhere), and a hand-typed Esc is resolved long before the F-key
// after it: Alt+5-8 give the same codes. They are one chord, so the ESC and
// the digit come in one read; apart, they are what they are, by the time
// between them.
TEST(TermDecoderEsc, AltDigitsStandForAltF5ToF8) {
  const TermFamily all[] = {TermFamily::Xterm, TermFamily::Rxvt, TermFamily::Screen,
                            TermFamily::Linux};
  for (TermFamily family : all) {
    EXPECT_EQ(DecodeWhole(family, "\x1b" "5\x1b" "6\x1b" "7\x1b" "8"), "1108,1109,1110,1111");
    EXPECT_EQ(DecodeWhole(family, "\x1b" "4\x1b" "9"), "1123,1128");   // the PC's own Alt+4, Alt+9
  }
  struct Case { double Gap; const char* Codes; };
  const Case cases[] = {
      {0.0, "1108"}, {0.001, "1108"},          // one chord, or 9,600 baud between the bytes
      {0.019, "1108"},                         // still inside the 20 ms wait
      {0.021, "27,53"}, {0.3, "27,53"},        // Esc typed by hand, then 5
  };
  for (const Case& c : cases) {
    TermDecoder decoder(TermFamily::Linux);
    std::vector<TermEvent> events;
    decoder.Feed("\x1b", 5.0, &events);
    decoder.Expire(5.0 + c.Gap, &events);
    decoder.Feed("5", 5.0 + c.Gap, &events);
    decoder.Expire(6.0, &events);
    EXPECT_EQ(Codes(events), c.Codes) << c.Gap;
  }
}

TEST(TermDecoderText, Latin1WithoutUtf8) {
  auto decode = [](const std::string& bytes) {
    TermDecoder decoder(TermFamily::Linux, 0.03, false);
    std::vector<TermEvent> events;
    decoder.Feed(bytes, 0, &events);
    decoder.Expire(1, &events);
    return Codes(events);
  };
  EXPECT_EQ(decode("\xe9\xfc\xf1\xc7"), "130,129,164,128");   // é ü ñ Ç
  EXPECT_EQ(decode("\xbd\xb0" "a"), "171,248,97");             // ½ °
  EXPECT_EQ(decode("\x85\x9b\xa4" "b"), "98");                 // C1 controls, ¤: dropped
  EXPECT_EQ(decode("\xc3\xa9"), "");                           // UTF-8 é: Ã and © have no code
  EXPECT_EQ(decode("\x1b[A\x1bx"), "1072,1045");
}

TEST(TermDecoderText, Utf8ToCodePage437) {
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\xc3\xa9\xc3\xbc\xe2\x96\x91\xc3\x87"), "130,129,176,128");
  EXPECT_EQ(DecodeBytes(TermFamily::Xterm, "\xc3\xa9"), "130");
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\xe2\x82\xac" "a"), "97");   // euro dropped
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\xe2\x98\xba" "b"), "98");   // ☺ is not typed as Ctrl+A
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\xff\x80" "c"), "99");       // invalid bytes
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, "\xc3" "d"), "100");          // cut sequence
}

TEST(TermDecoderText, CtrlCIsABreak) {
  TermDecoder decoder;
  std::vector<TermEvent> events;
  decoder.Feed("a\x03" "b", 0, &events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].Kind, TermEventKind::Break);
}

TEST(TermDecoderUnknown, SwallowedWhole) {
  struct Case { const char* Bytes; const char* Codes; };
  const Case cases[] = {
      {"\x1b[99~x", "120"},
      {"\x1b[?1;2cy", "121"},                   // device attributes answer
      {"\x1b[1;2;3;4;5Qz", "122"},
      {"\x1bOzb", "98"},
      {"\x1b[2$y" "c", "1082,121,99"},          // rxvt Shift+Ins, then y and c
      {"\x1b[15;2\x03" "d", "B,100"},           // broken by a control byte
      {"\x1b[<64;3;4M" "e", "101"},             // mouse wheel
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWhole(TermFamily::Xterm, c.Bytes), c.Codes) << c.Bytes + 1;
  std::string longest = "\x1b[" + std::string(300, '1') + "~f";
  EXPECT_EQ(DecodeWhole(TermFamily::Xterm, longest), "102");
  EXPECT_EQ(DecodeBytes(TermFamily::Xterm, longest), "102");
}

// Numbers past 65535 are out of range, whatever they would wrap to: the
// sequence is swallowed whole; a "?" is a mouse or report event.
TEST(TermDecoderNumbers, OutOfRangeSequencesIgnored) {
  struct Case { const char* Bytes; const char* Codes; };
  const Case cases[] = {
      {"\x1b[99999999999~x", "120"},
      {"\x1b[4294967311~x", "120"},                 // 2^32 + 15 is not F5
      {"\x1b[0000000000000000000015~", "1063"},     // leading zeros: still 15
      {"\x1b[15;4294967298~y", "121"},              // modifier 2^32 + 2
      {"\x1b[1;99999999999Ay", "121"},
      {"\x1bO999999Pz", "122"},                     // old xterm's SS3 modifier
      {"\x1b[<0;4294967306;5Ma", "97"},             // mouse column 2^32 + 10
      {"\x1b[<4294967296;10;5Ma", "97"},
      {"\x1b[<0;10;5M", "?"},
      {"\x1b[8;65535;80t", "?"},                    // size report at the bound
      {"\x1b[8;65536;80tb", "98"},
      {"\x1b[4294967308;40Rc", "99"},               // cursor report
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeWhole(TermFamily::Xterm, c.Bytes), c.Codes) << c.Bytes + 1;
    EXPECT_EQ(DecodeBytes(TermFamily::Xterm, c.Bytes), c.Codes) << c.Bytes + 1;
  }
}

TEST(TermDecoderReports, StatusSizeAndPosition) {
  TermDecoder decoder;
  std::vector<TermEvent> events;
  decoder.Feed("\x1b[0n\x1b[8;25;80t\x1b[12;40R", 0, &events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].Kind, TermEventKind::StatusOk);
  EXPECT_EQ(events[1].Kind, TermEventKind::Size);
  EXPECT_EQ(events[1].Columns, 80);
  EXPECT_EQ(events[1].Rows, 25);
  EXPECT_EQ(events[2].Kind, TermEventKind::CursorReport);
  EXPECT_EQ(events[2].Rows, 12);
  EXPECT_EQ(events[2].Columns, 40);
}

struct MouseCase { std::string Bytes; int X, Y, Buttons; };

std::string X10(int code, int column, int row) {
  return std::string("\x1b[M") + char(32 + code) + char(32 + column) + char(32 + row);
}

TEST(TermDecoderMouse, SgrAndX10ToDriverUnits) {
  const std::vector<MouseCase> sequence = {
      {"\x1b[<0;10;5M", 72, 32, 1},             // left press at column 10, row 5
      {"\x1b[<32;12;6M", 88, 40, 1},            // drag
      {"\x1b[<2;1;1M", 0, 0, 3},                // right press as well
      {"\x1b[<0;12;6m", 88, 40, 2},             // left release
      {"\x1b[<2;80;25m", 632, 192, 0},
      {"\x1b[<1;3;3M", 16, 16, 4},              // middle
      {"\x1b[<1;3;3m", 16, 16, 0},
      {X10(0, 10, 5), 72, 32, 1},
      {X10(32, 11, 5), 80, 32, 1},              // X10 motion
      {X10(3, 11, 5), 80, 32, 0},               // X10 release: all buttons
      {"\x1b[<0;5;5M", 32, 32, 1},
      {"\x1b[<0;90;30m", 632, 192, 0},          // release outside: on the edge
  };
  for (bool byByte : {false, true}) {
    TermDecoder decoder;
    for (const MouseCase& c : sequence) {
      std::vector<TermEvent> events;
      if (byByte) for (char b : c.Bytes) decoder.Feed(std::string(1, b), 0, &events);
      else decoder.Feed(c.Bytes, 0, &events);
      ASSERT_EQ(events.size(), 1u) << c.Bytes.substr(1);
      EXPECT_EQ(events[0].Kind, TermEventKind::Mouse);
      EXPECT_EQ(events[0].X, c.X) << c.Bytes.substr(1);
      EXPECT_EQ(events[0].Y, c.Y) << c.Bytes.substr(1);
      EXPECT_EQ(events[0].Buttons, c.Buttons) << c.Bytes.substr(1);
    }
  }
}

// Found by the decoder fuzzer: an X10 report cut short stayed pending once
// its time was up, so the backend's wait for it never ended (a busy loop).
TEST(TermDecoderMouse, CutX10ReportDroppedWhenTimeIsUp) {
  for (const char* cut : {"\x1b[M", "\x1b[M ", "\x1b[M !"}) {
    TermDecoder decoder;
    std::vector<TermEvent> events;
    decoder.Feed(cut, 0, &events);
    decoder.Expire(1, &events);
    EXPECT_TRUE(events.empty()) << cut + 1;
    EXPECT_LT(decoder.TimeLeft(1), 0) << cut + 1;
    decoder.Feed("a", 2, &events);
    EXPECT_EQ(Codes(events), "97") << cut + 1;
  }
}

TEST(TermDecoderMouse, OutsideTheScreenDropped) {
  TermDecoder decoder;
  std::vector<TermEvent> events;
  decoder.Feed("\x1b[<0;81;1M\x1b[<32;5;26M\x1b[<64;5;5M", 0, &events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(decoder.Buttons(), 0);
}

// Reports go through the screen's place on the terminal: on 24 rows the
// top terminal row is PC row 2; centred, a press or motion beside the
// screen is dropped and a release there lands on its edge.
TEST(TermDecoderMouse, ThroughTheScreensPlace) {
  struct Case { int Columns, Rows; const char* Bytes; int X, Y; };   // X -1: dropped
  const Case cases[] = {
      {80, 24, "\x1b[<0;1;1M", 0, 8},        {80, 24, "\x1b[<0;80;24M", 632, 192},
      {80, 24, "\x1b[<0;5;25M", -1, 0},      {100, 30, "\x1b[<0;11;3M", 0, 0},
      {100, 30, "\x1b[<0;90;27M", 632, 192}, {100, 30, "\x1b[<0;10;3M", -1, 0},
      {100, 30, "\x1b[<32;91;27M", -1, 0},   {100, 30, "\x1b[<0;50;2M", -1, 0},
      {100, 30, "\x1b[<0;50;28M", -1, 0},    {132, 43, "\x1b[<0;27;10M", 0, 0},
      {132, 43, "\x1b[<0;40;20M", 104, 80},  {100, 30, "\x1b[<0;1;30m", 0, 192},
      {101, 24, "\x1b[<0;11;1M", 0, 8},
  };
  for (const Case& c : cases) {
    TermDecoder decoder;
    decoder.Place(TermPlace(c.Columns, c.Rows));
    std::vector<TermEvent> events;
    decoder.Feed(c.Bytes, 0, &events);
    SCOPED_TRACE(testing::Message() << c.Columns << "x" << c.Rows << " " << c.Bytes + 1);
    if (c.X < 0) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].X, c.X);
    EXPECT_EQ(events[0].Y, c.Y);
  }
}

// However the bytes are cut into reads, the events are the same: every
// sequence waits for its rest instead of being resolved at a read boundary.
TEST(TermDecoderChunks, SplitAnywhereSameEvents) {
  const std::vector<std::string> pieces = {
      "\x1b", "[", "O", "1", "5", ";", "2", "~", "A", "P", "[", "<", "0", "M", "m",
      "$", "^", "x", "\x7f", "\r", "\xc3", "\xa9", "\xe2\x96", "\x91", "\x03", "9", "\x1b[M !!"};
  std::mt19937 random(11);
  auto describe = [](const std::vector<TermEvent>& events) {
    std::string out;
    for (const TermEvent& e : events) {
      out += std::to_string(int(e.Kind)) + ":" + std::to_string(e.Char) + "/" + std::to_string(e.Scan) +
             "/" + std::to_string(e.X) + "/" + std::to_string(e.Y) + "/" + std::to_string(e.Buttons) + " ";
    }
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int count = 1 + random() % 30;
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    TermDecoder whole, split;
    std::vector<TermEvent> a, b;
    whole.Feed(bytes, 0, &a);
    whole.Expire(1, &a);
    for (size_t at = 0; at < bytes.size();) {
      size_t n = 1 + random() % 4;
      split.Feed(std::string_view(bytes).substr(at, n), 0, &b);
      at += n;
    }
    split.Expire(1, &b);
    ASSERT_EQ(describe(a), describe(b)) << testing::PrintToString(bytes);
  }
}

TEST(TermDecoderFamily, FromTerm) {
  EXPECT_EQ(TermFamilyOf("xterm-256color"), TermFamily::Xterm);
  EXPECT_EQ(TermFamilyOf("rxvt-unicode-256color"), TermFamily::Rxvt);
  EXPECT_EQ(TermFamilyOf("tmux-256color"), TermFamily::Screen);
  EXPECT_EQ(TermFamilyOf("screen.xterm-256color"), TermFamily::Screen);
  EXPECT_EQ(TermFamilyOf("linux"), TermFamily::Linux);
  EXPECT_EQ(TermFamilyOf("vt220"), TermFamily::Xterm);
}

}  // namespace
