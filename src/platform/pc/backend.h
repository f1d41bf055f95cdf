// The host side of the emulated PC: what a backend (the terminal here, the
// tests' scripted PC in tests/support) supplies to the PC core, and the calls
// by which it hands host input in. Not for the layers above src/platform.
#pragma once
#include <cstdint>
#include "platform/pc.h"

class PcBackend {
 public:
  virtual ~PcBackend() = default;
  // Takes waiting host input into the PC (PcQueueKey, PcMouseInput,
  // PcCtrlBreak). When none is waiting it waits up to waitMs milliseconds for
  // some (0: do not wait; -1: until input arrives).
  virtual void Pump(int waitMs) = 0;
  // Shows video memory, cursor and mouse pointer on the host (no-op for scripts).
  virtual void Present() = 0;
  virtual double Now() = 0;                       // seconds since 1970
  // Seconds on a clock that nobody sets (the host's monotonic clock); by
  // default the time of day.
  virtual double Uptime() { return Now(); }
  virtual void LocalTime(int32_t time, DosDateTime* out) = 0;
  virtual void Speaker(uint16_t frequency) = 0;   // 0 = off
  virtual void Delay(uint16_t milliseconds) = 0;
  // Host time the PC spent waiting on a host call (a clock that moves only
  // while the program polls moves on by it).
  virtual void Waited(double seconds) {}
  virtual void WriteStdout(const char* text) = 0;
  virtual void WriteStderr(const char* text) { fputs(text, stderr); }
  [[noreturn]] virtual void Exit(int status) = 0;
  // Ends at once without taking memory (the heap may be gone): the host given
  // back as prepared beforehand, the standard output and error kept so far,
  // then the text.
  [[noreturn]] virtual void Abort(const char* text, int status);
};

// Installs the backend; the PC core calls it from then on.
void PcSetBackend(PcBackend* backend);
PcBackend* PcGetBackend();
// The host's plain backend, in use until another is installed: host clock,
// standard output, no input.
PcBackend* PcHostOnlyBackend();

// Power-on state: memory cleared, BIOS data area for an 80x25 colour screen,
// empty keyboard, no break handler, mouse driver reset, DOS 6.22,
// environment empty, current DOS directory C:\ .
void PcResetMachine();
void PcSetDosVersion(int major, int minor);
void PcSetEnv(const char* name, const char* value);   // UTF-8 taken in code page 437 where it can be
void PcSetMousePresent(bool present);
// Drive C: is this host folder (absolute path).
void PcMountC(const char* hostFolder);

// What a file service waits for now (PcWaitReason::Folder again at the
// next PcFileWorkBegin).
void PcNoteWaitReason(PcWaitReason reason);
// The file work under way waits on purpose (a pause before it tries again,
// a lock another holds): the wait is shown from its first second on.
void PcFileWorkWaits();

// Host input handed in by a backend.
// Fed to the BIOS buffer as room allows; past 8192 keys waiting for room a
// key is dropped, as PcInputDropped says.
void PcQueueKey(uint8_t character, uint8_t scan);
void PcMouseInput(int x, int y, int buttons);       // driver units; buttons bit 0 left, 1 right, 2 middle
void PcCtrlBreak();                                  // delivered to the break handler at the next console check
// Host input was dropped because a queue was full: the BIOS's error tone,
// at most once a second.
void PcInputDropped();

// What a backend reads to show the machine.
const uint8_t* PcActivePage();                       // 80x25 cells of the page being shown
bool PcBlinkEnabled();
void PcCursorInfo(int* column, int* row, int* start, int* end);  // 0-based position
void PcFocusInfo(int* column, int* row);             // 0-based; -1 when none was set
bool PcPointerShown(int* x, int* y);                 // driver units
// True when the shown page, the cursor, the focus, the blink mode or the
// pointer changed since the last call (the first call: true).
bool PcScreenChanged();
int PcPointerHideCount();
bool PcMouseHandlerInstalled();

// True when no key (BIOS buffer, host queue, pending scan byte) and no
// Ctrl-Break is waiting for the program: the previous input was taken.
bool PcInputIdle();

// Core internals: the parts of the power-on reset kept by each module, and the
// DOS process end (files left open are closed, as DOS does at exit).
void PcResetKeyboard();
void PcResetMouseDriver();
void PcResetDos();
void PcResetVideo();
void PcCloseOpenFiles();
BreakHandler PcBreakHandler();                      // the installed handler or nullptr
void PcNoteInput();                                  // host input arrived: the next poll returns at once
