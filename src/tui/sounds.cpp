// Speaker tones: each sound plays its tones in order, then silences the speaker.
#include "tui/sounds.h"
#include <cstddef>
#include <cstdint>
#include "platform/pc.h"

namespace {

struct Tone { uint16_t Frequency, Milliseconds; };

template <size_t N>
void Play(const Tone (&tones)[N]) {
  for (const Tone& t : tones) {
    SpeakerOn(t.Frequency);
    PcDelay(t.Milliseconds);
  }
  SpeakerOff();
}

}  // namespace

void Beep() {
  static const Tone kTones[] = {{670, 100}};
  Play(kTones);
}

void LowBuzz() {
  static const Tone kTones[] = {{50, 500}};
  Play(kTones);
}

void ChimeUp() {
  static const Tone kTones[] = {{300, 50}, {600, 50}, {900, 50}};
  Play(kTones);
}

void ChimeDown() {
  static const Tone kTones[] = {{700, 300}, {400, 300}};
  Play(kTones);
}
