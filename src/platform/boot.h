// Starting the emulated PC on the host: the terminal backend for real use.
// (The tests' scripted backend is test support: tests/support/scripted.h.)
#pragma once

// Boots the PC on the controlling terminal: drive C: becomes the folder of the
// executable as invoked (argv[0], symbolic links not followed), the terminal
// goes into raw mode on the alternate screen. Fills the DOS view of the
// arguments (argument 0 becomes e.g. C:\QUINMOX.EXE). Without a usable
// terminal it prints a clear message and ends with a non-zero status.
void PcBootTerminal(int argc, char** argv, int* dosArgc, char*** dosArgv);

#include <string>
// The host folder that holds the executable as invoked by argv0: a bare name
// is looked up on PATH, a relative path is made absolute, links are kept.
std::string HostProgramFolder(const char* argv0);
// The DOS view of argv0: "C:\" + upper-cased base name + ".EXE".
std::string DosProgramName(const char* argv0);

// For a command without a screen (quinmox-menu): drive C: becomes the
// folder that holds the host file (which need not exist yet), and dosName
// (13 bytes) the file's name there. -1 when the folder does not exist, -2
// when the name is not a DOS name as it stands (DOS would cut or refuse it).
int PcMountFolderOf(const char* hostPath, char* dosName);
