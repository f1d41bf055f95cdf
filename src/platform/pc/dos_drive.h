// Drive C: as the DOS services ask it of the host: the mounted folder, the
// current directory, the files a pattern finds and what a name is. The host
// room implements it (host/host_storage.cpp, host/dos_files.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/pc.h"

void HostMount(const char* folder);   // also makes C:\ current
// The current DOS directory back to C:\, and what the file services keep of
// the folders they looked through.
void HostResetDrive();
int HostChangeDir(const char* dosPath);   // 0 or -1
std::string HostCurrentFolder();          // host path of the current DOS directory

struct HostFound {
  std::string Name;   // upper case
  uint32_t Size;
};
// The ordinary files matching the pattern (which may carry a directory part),
// in host directory order; false when the directory or pattern is invalid.
// With anyAge, a listing of the folder kept from earlier in the run will do.
bool HostFindFiles(const char* pattern, std::vector<HostFound>* found, bool anyAge = false);

// What a DOS name is on the host (DosWhatIs).
DosNameKind HostWhatIs(const char* dosName);
