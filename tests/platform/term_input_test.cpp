// Terminal input queue: what happens past its cap, and the decoder's clock
// standing still while input waits unread.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/term_input.h"

namespace {

TermInput::Overflow Feed(TermInput* input, const std::string& bytes, double now, bool more = false) {
  input->StartPass(now);
  return input->Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now, more);
}

// Kinds of the events waiting, in order: k key, m mouse, b break.
std::string TakeAll(TermInput* input) {
  std::string kinds;
  TermEvent e;
  while (input->Take(&e))
    kinds += e.Kind == TermEventKind::Key ? 'k' : e.Kind == TermEventKind::Mouse ? 'm' : 'b';
  return kinds;
}

std::string MouseAt(int column) { return "\x1b[<35;" + std::to_string(column) + ";1M"; }

TEST(TermInput, PastTheCapKeysDropBreaksComeAtOnceMouseKeepsItsLatest) {
  TermInput input;
  std::string keys(TermInput::kQueueCap - 1, 'a');
  TermInput::Overflow overflow = Feed(&input, keys + MouseAt(3) + "bc\x03" + MouseAt(7) + "\x1b[5n", 1.0);
  EXPECT_EQ(overflow.Dropped, 2);   // b and c: the mouse report took the last place
  EXPECT_EQ(overflow.Breaks, 1);
  // Once the queue has run dry the latest mouse state follows; nothing else.
  std::string kinds = TakeAll(&input);
  ASSERT_EQ(kinds.size(), TermInput::kQueueCap + 1);
  EXPECT_EQ(kinds.substr(kinds.size() - 2), "mm");
  TermInput again;
  Feed(&again, std::string(TermInput::kQueueCap, 'a') + MouseAt(3) + MouseAt(9), 1.0);
  TermEvent e;
  for (size_t i = 0; i < TermInput::kQueueCap; ++i) ASSERT_TRUE(again.Take(&e));
  ASSERT_TRUE(again.Take(&e));
  EXPECT_EQ(e.Kind, TermEventKind::Mouse);
  EXPECT_EQ(e.X, 8 * 8);   // column 9, not 3
  EXPECT_FALSE(again.Take(&e));
}

// A sequence cut by the end of a pass while more input waited unread is
// still one key when the pass that reads the rest comes late: the decoder's
// clock stood still meanwhile. Without the backlog the wait runs out.
TEST(TermInput, ClockStandsStillWhileInputWaitsUnread) {
  for (bool more : {true, false}) {
    TermInput input;
    Feed(&input, "\x1b[", 1.0, more);
    EXPECT_EQ(input.Expire(1.5).Dropped, 0);
    Feed(&input, "A", 1.5);
    input.Expire(2.0);
    TermEvent e;
    ASSERT_TRUE(input.Take(&e));
    if (more) {
      EXPECT_EQ(e.Scan, 0x48) << "one Up key";
      EXPECT_FALSE(input.Take(&e));
    } else {
      EXPECT_NE(e.Scan, 0x48);
      EXPECT_FALSE(TakeAll(&input).empty()) << "the cut sequence, then A";
    }
  }
}

}  // namespace
