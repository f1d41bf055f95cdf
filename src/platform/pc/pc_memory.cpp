// Real-mode memory of the emulated PC (one megabyte) and the power-on reset of
// the whole machine: BIOS data area, blank video memory, and every module.
#include <cstring>
#include "platform/pc/backend.h"

namespace {

constexpr uint32_t MemorySize = 1u << 20;
constexpr uint32_t LowMemorySize = 1u << 16;   // interrupt vectors and BIOS data area
uint8_t Memory[MemorySize];

uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t(segment) << 4) + offset) & (MemorySize - 1);
}

// Fills a video segment's 32 KiB window with blanks in light grey on black
// (the window lies whole in the megabyte).
void BlankVideo(uint16_t segment) {
  uint8_t* window = &Memory[Linear(segment, 0)];
  for (uint32_t off = 0; off < 0x8000; off += 2) {
    window[off] = 0x20;
    window[off + 1] = 0x07;
  }
}

// The BIOS data area as a colour adapter in mode 3 leaves it after power-on.
void ResetBiosData() {
  PokeWord(BiosDataSeg, BdaEquipment, 0x0020);  // bits 4-5 = 2: 80x25 colour
  PokeWord(BiosDataSeg, BdaKbdHead, BdaKbdBuffer);
  PokeWord(BiosDataSeg, BdaKbdTail, BdaKbdBuffer);
  PokeByte(BiosDataSeg, 0x0049, 3);              // video mode
  PokeWord(BiosDataSeg, BdaScreenCols, 80);
  PokeWord(BiosDataSeg, 0x004C, 0x1000);         // page size in bytes
  PokeWord(BiosDataSeg, BdaPageOffset, 0);
  PokeByte(BiosDataSeg, 0x0060, 7);              // cursor end line
  PokeByte(BiosDataSeg, 0x0061, 6);              // cursor start line
  PokeByte(BiosDataSeg, 0x0062, 0);              // active page
  PokeWord(BiosDataSeg, 0x0063, 0x03D4);         // CRT controller port
  PokeByte(BiosDataSeg, 0x0065, 0x29);           // mode register, bit 5 = blink
  PokeWord(BiosDataSeg, 0x0080, BdaKbdBuffer);   // keyboard buffer start
  PokeWord(BiosDataSeg, 0x0082, BdaKbdBufferEnd);
  PokeByte(BiosDataSeg, BdaScreenRows, 24);
  PokeWord(BiosDataSeg, 0x0085, 16);             // character height
}

}  // namespace

uint8_t* FarPtr(uint16_t segment, uint16_t offset) {
  return &Memory[Linear(segment, offset)];
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return Memory[Linear(segment, offset)];
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  Memory[Linear(segment, offset)] = value;
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeByte(segment, offset, uint8_t(value));
  PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

// The program uses only the low memory (interrupt vectors, BIOS data area)
// and the video windows, so only they are cleared, the video by blanking; the
// rest of the megabyte is never written and stays zero from the start, which
// spares every start some 900 KB of page faults.
void PcResetMachine() {
  PcCloseOpenFiles();
  std::memset(Memory, 0, LowMemorySize);
  ResetBiosData();
  BlankVideo(0xB800);
  BlankVideo(0xB000);
  PcResetVideo();
  PcResetKeyboard();
  PcResetMouseDriver();
  PcResetDos();
}
