// DOS services (interrupt 0x21): version, Ctrl-Break vector, drive and
// directory, environment, files by DOS name on drive C:, find first/next and
// the time of day. Files left open are closed when the process ends.
#include <unistd.h>
#include <map>
#include <set>
#include <string>
#include "platform/backend.h"
#include "platform/host_storage.h"

namespace {

uint16_t Version = 0x1606;            // 6.22: low byte major, high byte minor
BreakHandler Handler = nullptr;
std::map<std::string, std::string> Environment;
std::set<FILE*> OpenFiles;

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
  HostResetDir();
  for (Search& s : Searches) s = Search();
  NextSlot = 0;
}

void PcSetDosVersion(int major, int minor) { Version = uint16_t((minor & 0xFF) << 8 | (major & 0xFF)); }
void PcSetEnv(const char* name, const char* value) {
  if (value) Environment[name] = value; else Environment.erase(name);
}
void PcMountC(const char* hostFolder) { HostMount(hostFolder); }
BreakHandler PcBreakHandler() { return Handler; }

uint16_t DosVersion() { return Version; }
void DosSetBreakHandler(BreakHandler handler) { Handler = handler; }

int DosSelectDrive(int drive) { return drive == 2 ? 0 : -1; }   // only C: exists
int DosChangeDir(const char* path) { return HostChangeDir(path); }

const char* PcHostCurrentDir() {
  static std::string folder;
  folder = HostCurrentFolder();
  return folder.c_str();
}

const char* DosGetEnv(const char* name) {
  auto it = name ? Environment.find(name) : Environment.end();
  return it == Environment.end() ? nullptr : it->second.c_str();
}

FILE* DosOpenFile(const char* name, const char* mode) {
  std::string path;
  if (!mode || !*mode) return nullptr;
  HostWant want = mode[0] == 'r' ? HostWant::File : HostWant::NewFile;
  if (!HostResolve(name, want, &path)) return nullptr;
  FILE* file = fopen(path.c_str(), mode);
  if (file) OpenFiles.insert(file);
  return file;
}

int DosCloseFile(FILE* file) {
  if (!file) return -1;
  OpenFiles.erase(file);
  return fclose(file) == 0 ? 0 : -1;
}

int DosCommitFile(FILE* file) {
  if (!file || fflush(file) != 0) return -1;
  return fsync(fileno(file)) == 0 ? 0 : -1;
}

void PcCloseOpenFiles() {
  for (FILE* f : OpenFiles) fclose(f);
  OpenFiles.clear();
}

int DosDeleteFile(const char* name) {
  std::string path;
  return HostResolve(name, HostWant::File, &path) && unlink(path.c_str()) == 0 ? 0 : -1;
}

int DosRenameFile(const char* from, const char* to) {
  std::string source, target;
  if (!HostResolve(from, HostWant::File, &source) || !HostResolve(to, HostWant::NewFile, &target))
    return -1;
  return rename(source.c_str(), target.c_str()) == 0 ? 0 : -1;
}

int DosFileExists(const char* name) {
  std::string path;
  return HostResolve(name, HostWant::File, &path) ? 1 : 0;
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
void DosLocalTime(int32_t time, DosDateTime* out) { PcGetBackend()->LocalTime(time, out); }
