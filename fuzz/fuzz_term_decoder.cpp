// Fuzzes the terminal decoder: the input after two control bytes (terminal
// family and 8-bit mode, seed of the read sizes) is fed whole and cut into
// reads; both must give the same events, every event must be in range, and
// once time is up nothing may stay pending. A third decoder gets the reads
// spread over time.
#include <cstdint>
#include <string>
#include <vector>
#include "platform/term/term_decoder.h"

namespace {

constexpr double kTimeout = 0.03;   // the Esc timeout the decoders are given

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckEvent(const TermEvent& e) {
  if (e.Kind == TermEventKind::Mouse) {
    Check(e.X >= 0 && e.X <= 79 * 8 && e.X % 8 == 0);
    Check(e.Y >= 0 && e.Y <= 24 * 8 && e.Y % 8 == 0);
    Check(e.Buttons >= 0 && e.Buttons <= 7);
  }
  if (e.Kind == TermEventKind::Size || e.Kind == TermEventKind::CursorReport) {
    Check(e.Columns >= 0 && e.Columns <= 65535 && e.Rows >= 0 && e.Rows <= 65535);
  }
}

bool Same(const TermEvent& a, const TermEvent& b) {
  return a.Kind == b.Kind && a.Char == b.Char && a.Scan == b.Scan && a.X == b.X && a.Y == b.Y &&
         a.Buttons == b.Buttons && a.Columns == b.Columns && a.Rows == b.Rows &&
         a.Terminal == b.Terminal;
}

// Read sizes of 1 to 16 bytes from a small generator seeded by the input.
struct Cuts {
  uint32_t State;
  size_t Next() {
    State = State * 1103515245u + 12345u;
    return 1 + (State >> 16) % 16;
  }
};

void Finish(TermDecoder* decoder, double now, std::vector<TermEvent>* out) {
  decoder->Expire(now, out);
  Check(decoder->TimeLeft(now) < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (size > 4096) size = 4096;     // longer inputs (other targets' seeds) add nothing
  TermFamily family = static_cast<TermFamily>(data[0] & 3);
  bool utf8 = (data[0] & 4) == 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  TermDecoder whole(family, kTimeout, utf8), split(family, kTimeout, utf8),
      timed(family, kTimeout, utf8);
  std::vector<TermEvent> a, b, c;
  whole.Feed(bytes, 0, &a);
  Finish(&whole, 1, &a);

  Cuts cuts{data[1]};
  for (size_t at = 0; at < bytes.size();) {
    size_t n = cuts.Next();
    split.Feed(bytes.substr(at, n), 0, &b);
    at += n;
  }
  Finish(&split, 1, &b);
  Check(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) Check(Same(a[i], b[i]));

  double now = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = cuts.Next();
    timed.Feed(bytes.substr(at, n), now, &c);
    Check(timed.TimeLeft(now) <= kTimeout + 1e-9);
    now += (n % 4) * kTimeout / 3 * 1.1;   // some reads come after the timeout
    at += n;
  }
  Finish(&timed, now + 1, &c);
  for (const TermEvent& e : a) CheckEvent(e);
  for (const TermEvent& e : c) CheckEvent(e);
  return 0;
}
