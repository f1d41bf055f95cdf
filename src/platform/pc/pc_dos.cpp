// DOS services (interrupt 0x21) as DOS means them: version, Ctrl-Break
// vector, drive and directory, environment, find first/next and the time of
// day. The files themselves are the host's (host/dos_files.cpp).
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "platform/pc/backend.h"
#include "platform/pc/dos_drive.h"
#include "platform/cp437.h"

namespace {

uint16_t Version = 0x1606;            // 6.22: low byte major, high byte minor
BreakHandler Handler = nullptr;
std::map<std::string, std::string> Environment;

// Find first/next searches: a snapshot of the matches taken by find first,
// handed out one by one. Slots are reused oldest first.
struct Search {
  std::vector<HostFound> Found;
  size_t Next = 0;
  bool Used = false;
};
constexpr int SearchSlots = 8;
Search Searches[SearchSlots];
int NextSlot = 0;

int HandOut(int slot, DosFindData* found) {
  Search& s = Searches[slot];
  if (!s.Used || s.Next >= s.Found.size()) {
    s = Search();
    return -1;
  }
  const HostFound& f = s.Found[s.Next++];
  snprintf(found->Name, sizeof found->Name, "%s", f.Name.c_str());
  found->Size = f.Size;
  found->Handle = uint16_t(slot + 1);
  return 0;
}

}  // namespace

void PcResetDos() {
  Version = 0x1606;
  Handler = nullptr;
  Environment.clear();
  HostResetDrive();
  for (Search& s : Searches) s = Search();
  NextSlot = 0;
}

void PcSetDosVersion(int major, int minor) { Version = uint16_t((minor & 0xFF) << 8 | (major & 0xFF)); }
// Host text: a value in UTF-8 whose every character has a form in code page
// 437 is taken in that code page, as the program's other texts are; any
// other value keeps its bytes.
void PcSetEnv(const char* name, const char* value) {
  if (!value) {
    Environment.erase(name);
    return;
  }
  std::string text;
  Environment[name] = Utf8ToCp437(value, strlen(value), &text) == 0 ? text : value;
}
void PcMountC(const char* hostFolder) { HostMount(hostFolder); }
BreakHandler PcBreakHandler() { return Handler; }

uint16_t DosVersion() { return Version; }
void DosSetBreakHandler(BreakHandler handler) { Handler = handler; }

int DosSelectDrive(int drive) { return drive == 2 ? 0 : -1; }   // only C: exists
int DosChangeDir(const char* path) { return HostChangeDir(path); }

// The host's UTF-8 path as PC text, like every other text of the program.
const char* PcHostCurrentDir() {
  static std::string folder;
  std::string host = HostCurrentFolder();
  folder.clear();
  Utf8ToCp437(host.data(), host.size(), &folder);
  return folder.c_str();
}

const char* DosGetEnv(const char* name) {
  auto it = name ? Environment.find(name) : Environment.end();
  return it == Environment.end() ? nullptr : it->second.c_str();
}

int DosFindFirst(const char* pattern, DosFindData* found) {
  int slot = NextSlot;
  NextSlot = (NextSlot + 1) % SearchSlots;
  Searches[slot] = Search();
  if (!HostFindFiles(pattern, &Searches[slot].Found)) return -1;
  Searches[slot].Used = true;
  return HandOut(slot, found);
}

int DosFindNext(DosFindData* found) {
  if (!found || found->Handle < 1 || found->Handle > SearchSlots) return -1;
  return HandOut(found->Handle - 1, found);
}

int32_t DosTime() { return int32_t(PcGetBackend()->Now()); }
int32_t PcUptime() { return int32_t(PcGetBackend()->Uptime()); }
void DosLocalTime(int32_t time, DosDateTime* out) { PcGetBackend()->LocalTime(time, out); }

DosNameKind DosWhatIs(const char* name) { return HostWhatIs(name); }
