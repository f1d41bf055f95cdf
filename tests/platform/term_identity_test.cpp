// The terminal's answers to the start-up requests (its version report and
// secondary device attributes, then the status reply), as each terminal
// documents them, fed whole, byte by byte and split at every point: which
// terminal they name, what that decides before TERM, and that nothing of
// them reaches the PC as a key.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/term_caps.h"
#include "platform/term/term_input.h"

namespace {

struct ReplyCase {
  const char* What;
  const char* Term;
  std::string Replies;           // before the status reply
  TermKnown Known;
  TermRep Rep;
  bool Mouse;
};

const std::string kVt = "\x1b[0n";   // the status reply, always last

const ReplyCase kReplies[] = {
    {"xterm 379", "xterm-256color", "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c", TermKnown::Xterm, TermRep::Any, true},
    // tmux answers for itself whatever TERM says inside it; 3.2 and older
    // send no version report.
    {"tmux 3.3a", "xterm", "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c", TermKnown::Tmux, TermRep::Ascii, true},
    {"tmux 3.2", "xterm-256color", "\x1b[>84;0;0c", TermKnown::Tmux, TermRep::Ascii, true},
    {"foot 1.16", "xterm", "\x1bP>|foot(1.16.2)\x1b\\\x1b[>1;11602;0c", TermKnown::Foot, TermRep::Any, true},
    {"kitty 0.31", "vt220", "\x1bP>|kitty(0.31.0)\x1b\\\x1b[>1;4000;31c", TermKnown::Kitty, TermRep::Any, true},
    {"kitty, attributes only", "vt220", "\x1b[>1;4000;21c", TermKnown::Kitty, TermRep::Any, true},
    {"VTE 0.76", "xterm-256color", "\x1bP>|VTE(7600)\x1b\\\x1b[>65;7600;1c", TermKnown::Vte, TermRep::Any, true},
    {"VTE 0.68, attributes only", "xterm", "\x1b[>65;6800;1c", TermKnown::Vte, TermRep::Any, true},
    {"GNU screen", "xterm", "\x1b[>83;40900;0c", TermKnown::Screen, TermRep::None, true},
    // The Linux console answers neither request: TERM decides.
    {"Linux console", "linux", "", TermKnown::Unknown, TermRep::None, false},
    // A name not in the table is not overruled by its attributes.
    {"unknown name", "screen", "\x1bP>|WezTerm 20230712\x1b\\\x1b[>84;0;0c", TermKnown::Unknown, TermRep::None, true},
    {"a report ended by BEL", "vt100", "\x1bP>|XTerm(379)\x07", TermKnown::Xterm, TermRep::Any, true},
};

// The keys typed around the replies come through, and nothing else does.
std::string Keys(TermInput* input) {
  std::string keys;
  TermEvent e;
  while (input->Take(&e)) keys += e.Kind == TermEventKind::Key ? static_cast<char>(e.Char) : '?';
  return keys;
}

void FeedPieces(TermInput* input, const std::string& bytes, const std::vector<size_t>& cuts) {
  size_t from = 0;
  for (size_t cut : cuts) {
    input->Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + from, cut - from, 0, false);
    from = cut;
  }
  input->Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + from, bytes.size() - from, 0, false);
  input->Expire(1);
}

TEST(TermIdentity, RepliesNameTheTerminalWholeAndSplit) {
  for (const ReplyCase& c : kReplies) {
    std::string bytes = "a" + c.Replies + kVt + "b";
    std::vector<std::vector<size_t>> splits = {{}};
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < bytes.size(); ++at) {
      splits.push_back({at});
      everyByte.push_back(at);
    }
    splits.push_back(everyByte);
    for (const std::vector<size_t>& cuts : splits) {
      SCOPED_TRACE(testing::Message() << c.What << ", cut at " << (cuts.empty() ? 0 : cuts[0])
                                      << (cuts.size() > 1 ? " and every byte" : ""));
      TermInput input;
      FeedPieces(&input, bytes, cuts);
      ASSERT_EQ(Keys(&input), "ab");
      ASSERT_EQ(input.StatusReports(), 1);
      ASSERT_EQ(input.Terminal(), c.Known);
    }
    TermEnvironment env;
    env.Term = c.Term;
    env.Lang = "C.UTF-8";
    TermCapabilities caps = TermChooseCapabilities(env, c.Known);
    EXPECT_EQ(caps.Rep, c.Rep) << c.What;
    EXPECT_EQ(caps.Mouse, c.Mouse) << c.What;
  }
}

// ESC P is also Alt+Shift+P: only ESC P > | starts a report. One cut short
// is dropped once time is up; an overlong one is dropped to its end, also
// where its terminator stands across the length limit. Whole or byte by
// byte alike.
TEST(TermIdentity, AltShiftPAndBrokenReports) {
  struct Case { std::string Bytes; std::string Keys; };
  const Case cases[] = {
      {"\x1bP", "\x19"},                           // Alt+Shift+P alone: BIOS Alt+P (char 0)
      {"\x1bPq", "\x19q"},
      {"\x1bP>", "\x19>"},
      {"\x1bP>|XTerm(3", ""},                      // cut short
      {"\x1bP>|XTerm\x1b[A", "\x48"},              // broken by a key: the key stays
      {"\x1bP>|" + std::string(600, 'x') + "\x1b\\c", "c"},
      {"\x1bP>|" + std::string(251, 'x') + "\x1b\\c", "c"},   // the limit between ESC and backslash
      {"\x1bP>|" + std::string(252, 'x') + "\x1b\\c", "c"},
      {"\x1bP>|" + std::string(300, 'x') + "\x1b[Bd", "Pd"},   // overlong, broken by Down (scan 0x50)
  };
  for (const Case& c : cases) {
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < c.Bytes.size(); ++at) everyByte.push_back(at);
    for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, everyByte}) {
      TermInput input;
      FeedPieces(&input, c.Bytes, cuts);
      std::string keys;
      TermEvent e;
      while (input.Take(&e)) keys += static_cast<char>(e.Char ? e.Char : e.Scan);
      EXPECT_EQ(keys, c.Keys) << c.Bytes.substr(1, 20) << " cut " << cuts.size();
      EXPECT_EQ(input.Terminal(), TermKnown::Unknown) << c.Bytes.substr(1, 20);
    }
  }
}

}  // namespace
