// Host input between the terminal and the PC: the decoder's clock, and the
// bounded queue with what happens past its cap.
#include "platform/term/term_input.h"

// The decoder's clock: host time that stands still while input waits
// unread, so the end of a pass never cuts a sequence that was all there.
double TermInput::Clock(double now) const { return (backlog_ ? readAt_ : now) - held_; }

void TermInput::StartPass(double now) {
  if (backlog_) held_ += now - readAt_;
  backlog_ = false;
}

TermInput::Overflow TermInput::Feed(const uint8_t* bytes, size_t count, double now, bool more) {
  readAt_ = now;
  decoder_.Feed(bytes, count, Clock(now), &decoded_);
  backlog_ = more;
  return Queue();
}

TermInput::Overflow TermInput::Expire(double now) {
  decoder_.Expire(Clock(now), &decoded_);
  return Queue();
}

// Keys, mouse reports and breaks go into the queue; reports are not the
// PC's business (status replies are counted, the terminal's name is kept).
// Past the cap a key is dropped and a break is taken at once; of the mouse
// only the latest state is kept (until it is handed on, later ones replace
// it), to follow when the queue is empty, so no button stays down.
TermInput::Overflow TermInput::Queue() {
  Overflow overflow;
  for (const TermEvent& e : decoded_) {
    bool mouse = e.Kind == TermEventKind::Mouse;
    if (e.Kind == TermEventKind::StatusOk) ++statusReports_;
    if (e.Kind == TermEventKind::VersionReply) {
      named_ = true;
      byName_ = e.Terminal;
    }
    if (e.Kind == TermEventKind::AttributesReply) byAttributes_ = e.Terminal;
    if (!mouse && e.Kind != TermEventKind::Key && e.Kind != TermEventKind::Break) continue;
    if (mouse && (hasLateMouse_ || queue_.size() >= kQueueCap)) {
      lateMouse_ = e;
      hasLateMouse_ = true;
    } else if (queue_.size() < kQueueCap) {
      queue_.push_back(e);
    } else if (e.Kind == TermEventKind::Break) {
      ++overflow.Breaks;
    } else {
      ++overflow.Dropped;
    }
  }
  decoded_.clear();
  return overflow;
}

bool TermInput::Take(TermEvent* e) {
  if (!queue_.empty()) {
    *e = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (!hasLateMouse_) return false;
  *e = lateMouse_;
  hasLateMouse_ = false;
  return true;
}
