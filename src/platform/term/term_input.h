// Host input on its way from the terminal to the PC: bytes decoded a pass at
// a time, and the events the PC is to see (keys, mouse, breaks) queued up to
// a cap. Pure: the caller reads the terminal and supplies the time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/term/term_decoder.h"

class TermInput {
 public:
  // A pass reads at most kPassBytes; at most kQueueCap events wait for the
  // PC (the events of one pass of keys fit).
  static constexpr int kPassBytes = 4096;
  static constexpr size_t kQueueCap = 4096;
  // What did not fit in the queue: breaks to take at once, keys dropped.
  struct Overflow {
    int Breaks = 0, Dropped = 0;
  };

  explicit TermInput(const TermDecoder& decoder = TermDecoder()) : decoder_(decoder) {}
  // A pass starts at `now`: time that input waited unread is over.
  void StartPass(double now);
  // The pass's bytes, read at `now`; `more`: input is still waiting.
  Overflow Feed(const uint8_t* bytes, size_t count, double now, bool more);
  // Resolves a lone Esc or a cut sequence whose wait is over.
  Overflow Expire(double now);
  // Seconds until Expire has work; negative when nothing is pending.
  double TimeLeft(double now) const { return decoder_.TimeLeft(Clock(now)); }
  // The next event for the PC, oldest first; false when none waits.
  bool Take(TermEvent* e);
  bool Waiting() const { return !queue_.empty() || hasLateMouse_; }
  int StatusReports() const { return statusReports_; }   // status replies seen
  // The terminal its replies name: the version report's, or without one
  // the secondary device attributes'.
  TermKnown Terminal() const { return named_ ? byName_ : byAttributes_; }
  void Place(const TermPlacement& place) { decoder_.Place(place); }

 private:
  double Clock(double now) const;
  Overflow Queue();

  TermDecoder decoder_;
  std::vector<TermEvent> decoded_;         // one pass's events, before queueing
  std::deque<TermEvent> queue_;            // waiting for the PC, oldest first
  TermEvent lateMouse_;                    // the latest mouse state past the cap
  bool hasLateMouse_ = false;
  bool backlog_ = false;                   // the last pass left input unread
  double readAt_ = 0, held_ = 0;           // its time; time the decoder's clock stood still
  int statusReports_ = 0;
  bool named_ = false;                     // a version report came
  TermKnown byName_ = TermKnown::Unknown, byAttributes_ = TermKnown::Unknown;
};
