// The BIOS keyboard buffer at 0040:001E, the host-side queue that feeds it, and
// the DOS console services on top of it (console input, input status), with
// Ctrl-Break delivery and the idle rule that keeps a polling program asleep
// while host input keeps coming in.
// A key past a full host queue is dropped with the BIOS's error tone.
#include <cmath>
#include <deque>
#include "platform/pc/backend.h"

namespace {

// Room for a long paste (a whole command list) beyond the BIOS buffer's 15.
constexpr size_t kHostQueueCap = 8192;
constexpr uint16_t kDropToneHz = 900, kDropToneMs = 50;

std::deque<uint16_t> HostQueue;   // (scan << 8) | character, waiting for room
int PendingScan = -1;             // second byte of an extended key
bool BreakPending = false;
int UnreadPolls = 0;              // input status calls since a key was read or input came
double DropToneAt = -1e9;         // when the error tone last sounded

uint16_t Head() { return PeekWord(BiosDataSeg, BdaKbdHead); }
uint16_t Tail() { return PeekWord(BiosDataSeg, BdaKbdTail); }

uint16_t NextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset >= BdaKbdBufferEnd ? BdaKbdBuffer : offset;
}

bool ValidSlot(uint16_t offset) {
  return offset >= BdaKbdBuffer && offset < BdaKbdBufferEnd && (offset & 1) == 0;
}

// A program that pokes head or tail out of the buffer gets an empty buffer.
void SanitiseBuffer() {
  if (ValidSlot(Head()) && ValidSlot(Tail())) return;
  PokeWord(BiosDataSeg, BdaKbdHead, BdaKbdBuffer);
  PokeWord(BiosDataSeg, BdaKbdTail, BdaKbdBuffer);
}

bool BufferEmpty() { return Head() == Tail(); }

// Moves host keys into the BIOS buffer while it has room (one slot stays free).
void FeedBuffer() {
  SanitiseBuffer();
  while (!HostQueue.empty() && NextSlot(Tail()) != Head()) {
    PokeWord(BiosDataSeg, Tail(), HostQueue.front());
    HostQueue.pop_front();
    PokeWord(BiosDataSeg, BdaKbdTail, NextSlot(Tail()));
  }
}

uint16_t TakeSlot() {
  uint16_t slot = PeekWord(BiosDataSeg, Head());
  PokeWord(BiosDataSeg, BdaKbdHead, NextSlot(Head()));
  FeedBuffer();
  return slot;
}

// The break handler sees a pending Ctrl-Break; a refusal ends the program.
void DeliverBreak() {
  if (!BreakPending) return;
  BreakPending = false;
  UnreadPolls = 0;
  BreakHandler handler = PcBreakHandler();
  if (handler && handler() == 0) PcExitProcess(3);
}

bool KeyWaiting() {
  FeedBuffer();
  return PendingScan >= 0 || !BufferEmpty();
}

// Waits until host input may have come, at most until just past the next
// whole second: the clock and the blanker, which count whole seconds, still
// act on time, and an idle program wakes once a second.
int IdleWait() {
  double now = PcGetBackend()->Now();
  double remaining = (std::floor(now) + 1 - now) * 1000;
  return int(std::ceil(remaining - 0.01)) + 1;   // the clock's rounding error is no millisecond
}

}  // namespace

void PcResetKeyboard() {
  HostQueue.clear();
  PendingScan = -1;
  BreakPending = false;
  UnreadPolls = 0;
  DropToneAt = -1e9;
}

void PcQueueKey(uint8_t character, uint8_t scan) {
  UnreadPolls = 0;
  if (HostQueue.size() >= kHostQueueCap) {
    PcInputDropped();
    return;
  }
  HostQueue.push_back(uint16_t(scan << 8 | character));
  FeedBuffer();
}

// At most one tone a second however much is dropped (a clock set back
// starts the second afresh).
void PcInputDropped() {
  double now = PcGetBackend()->Now();
  if (now >= DropToneAt && now < DropToneAt + 1) return;
  DropToneAt = now;
  SpeakerOn(kDropToneHz);
  PcDelay(kDropToneMs);
  SpeakerOff();
}

void PcCtrlBreak() {
  BreakPending = true;
  UnreadPolls = 0;
}

bool PcInputIdle() {
  SanitiseBuffer();
  return BufferEmpty() && HostQueue.empty() && PendingScan < 0 && !BreakPending;
}

void PcNoteInput() { UnreadPolls = 0; }

// Character 0, or 0xE0 with a scan code (keys of the enhanced keyboard), is an
// extended key: 0 now, the scan code at the next call.
uint8_t DosConsoleInput() {
  for (;;) {
    DeliverBreak();
    if (PendingScan >= 0) {
      uint8_t scan = uint8_t(PendingScan);
      PendingScan = -1;
      return scan;
    }
    if (KeyWaiting()) break;
    PcGetBackend()->Present();
    PcGetBackend()->Pump(-1);
  }
  UnreadPolls = 0;
  uint16_t slot = TakeSlot();
  uint8_t ch = uint8_t(slot), scan = uint8_t(slot >> 8);
  if (ch == 0 || (ch == 0xE0 && scan != 0)) {
    PendingScan = scan;
    return 0;
  }
  return ch;
}

// Host input is taken even while a key waits, so the mouse keeps flowing
// behind keys the program leaves unread (a drag's release after keys typed
// during it). The first poll since a key was read or input came looks
// without waiting; later ones wait briefly for host input, so a program that
// polls without reading never spins.
int DosInputStatus() {
  DeliverBreak();
  if (UnreadPolls++ == 0) {
    PcGetBackend()->Pump(0);
  } else {
    PcGetBackend()->Present();
    PcGetBackend()->Pump(IdleWait());
  }
  DeliverBreak();
  return KeyWaiting() ? 0xFF : 0;
}

void PcTakeTypedAhead() {
  PcGetBackend()->Pump(0);
  FeedBuffer();
}
