// PC speaker and the timed wait: handed to the backend.
#include "platform/pc/backend.h"

void SpeakerOn(uint16_t frequency) { PcGetBackend()->Speaker(frequency); }
void SpeakerOff() { PcGetBackend()->Speaker(0); }

// A delay inside file work is a wait of that work.
void PcDelay(uint16_t milliseconds) {
  PcFileWorkWaits();
  PcGetBackend()->Delay(milliseconds);
}
