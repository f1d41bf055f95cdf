// The scripted PC for tests: input queued by the test, a virtual clock that
// advances while the program polls, and full inspection of the machine.
// The program runs in-process; PcExitProcess, or a wait for input once the
// script is used up, unwinds the program's stack back to ScriptRun.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh machine: memory and BIOS reset, drive C: = programFolder (a real
// host folder), DOS 6.22, no mouse, empty environment, an empty script, and
// the virtual clock at startTime (seconds since 1970, shown as UTC).
void ScriptReset(const char* programFolder, int32_t startTime = 1709629507);
void ScriptSetEnv(const char* name, const char* value);
void ScriptSetDosVersion(int major, int minor);
void ScriptSetMouse(bool present);

// Script items, taken in order as the program asks for input.
void ScriptKey(int keyCode);            // 1..255, or 1000 + scan code
void ScriptText(const char* text);      // each byte as a key
void ScriptCtrlBreak();                 // Ctrl-C / Ctrl-Break
void ScriptMouseMove(int x, int y);     // driver units, 8 per cell
void ScriptMouseButton(int button, bool pressed); // 0 left, 1 right, 2 middle
void ScriptClick(int column, int row, int button = 0); // move there, press, release
void ScriptWait(double seconds);
// Not a script item: the time of day set forward (or back, negative) by so
// many seconds, as a user or a time service sets it; time goes on as before.
void ScriptSetTimeOfDay(double shiftSeconds);        // idle time that passes while the program polls
// Runs a callback when the script reaches this point (inspect mid-run).
void ScriptCall(void (*callback)(void*), void* context);
// Not a script item: puts the keys (codes as for ScriptKey) into the keyboard
// at once, as if typed ahead before the program reads them. Keys beyond the
// BIOS buffer's 15 wait in the host queue (at most 8192; further ones are
// dropped with the error tone) and follow as room frees up. Call it from a
// ScriptCall callback for type-ahead in the middle of a run.
void ScriptTypeAhead(const std::vector<int>& keys);

// Runs entry(argc, argv) on the machine; argv[0] should be a DOS path such as
// C:\QUINMOX.EXE. Returns the exit status, or ScriptEnded when the program
// asked for input after the script was used up (the machine stays inspectable).
constexpr int ScriptEnded = 1000;
int ScriptRun(int (*entry)(int, char**), const std::vector<std::string>& args);

// Inspection.
uint8_t ScreenChar(int column, int row);   // 1-based
uint8_t ScreenAttr(int column, int row);
std::string ScreenRow(int row);            // the 80 characters of a row
struct ScriptCursor { int Column, Row, Start, End; bool Visible; };  // 1-based place
ScriptCursor ScreenCursor();
struct ScriptFocus { int Column, Row; bool operator==(const ScriptFocus&) const = default; };
ScriptFocus ScreenFocus();                 // 1-based; 0, 0 when none was set
bool ScriptBlinkEnabled();
struct ScriptTone { int Frequency, Milliseconds; };
const std::vector<ScriptTone>& ScriptTones();
void ScriptClearTones();
const std::string& ScriptStdout();
const std::string& ScriptStderr();
int ScriptMouseHideCount();                // driver's hide counter (0 = pointer shown)
bool ScriptMouseHandlerInstalled();
double ScriptClock();                      // virtual seconds since 1970
int ScriptPendingItems();                  // script items not yet taken
