// Keys through the DOS console: character codes, or 1000 plus the scan code
// of an extended key; dropping keys typed ahead.
#include "tui/keyboard.h"
#include "platform/pc.h"
#include "tui/sounds.h"

int16_t GetKey(int16_t flush) {
  if (flush == 1) {
    PokeWord(BiosDataSeg, BdaKbdHead, BdaKbdBuffer);
    PokeWord(BiosDataSeg, BdaKbdTail, BdaKbdBuffer);
  }
  uint8_t ch = DosConsoleInput();
  if (ch != 0) return ch;
  return static_cast<int16_t>(1000 + DosConsoleInput());
}

namespace {

int16_t KeysInBuffer() {
  int slots = (PeekWord(BiosDataSeg, BdaKbdTail) - PeekWord(BiosDataSeg, BdaKbdHead) +
               (BdaKbdBufferEnd - BdaKbdBuffer)) % (BdaKbdBufferEnd - BdaKbdBuffer);
  return int16_t(slots / 2);
}

}  // namespace

// The keys already typed go at once, by the buffer's own count: the input
// status call may wait for host input before it looks (the idle rule), up
// to a second for each key typed ahead. Keys past the BIOS buffer's room
// follow into it as each is read.
void RejectKey() {
  PcTakeTypedAhead();
  while (KeysInBuffer() > 0) GetKey(0);
  Beep();
}

int16_t KeysTypedAhead() {
  PcTakeTypedAhead();
  return KeysInBuffer();
}
