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

void DropTypedAhead() {
  while (DosInputStatus()) DosConsoleInput();
}

void RejectKey() {
  DropTypedAhead();
  Beep();
}

int16_t KeysTypedAhead() {
  PcTakeTypedAhead();
  int slots = (PeekWord(BiosDataSeg, BdaKbdTail) - PeekWord(BiosDataSeg, BdaKbdHead) +
               (BdaKbdBufferEnd - BdaKbdBuffer)) % (BdaKbdBufferEnd - BdaKbdBuffer);
  return int16_t(slots / 2);
}
