// Fuzzing the menu file reader on drive C: of the scripted PC: every input
// is read without fault, and one read as whole is written back and read
// again to the same settings and tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "menu/menu_file.h"
#include "platform/pc.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace {

std::string Folder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder, ec);
}

// Settings and tree from a file on C:; the damage flag tells whether whole.
Menu* ReadFile(const char* name, bool* damaged) {
  FILE* f = DosOpenFile(name, "rb");
  if (!f) abort();
  MenuFileReading reading;
  ReadSettings(f, &reading);
  Menu* root = ReadMenu(f, &reading);
  DosCloseFile(f);
  if (!root) abort();
  *damaged = reading.Damaged;
  return root;
}

void WriteFile(const char* name, const Menu* root) {
  FILE* f = DosOpenFile(name, "wb");
  if (!f || WriteSettings(f) != 0 || WriteMenu(root, f) != 0 || DosCloseFile(f) != 0) abort();
}

std::string HostBytes(const char* name) {
  std::string out;
  FILE* f = fopen((Folder + "/" + name).c_str(), "rb");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qmxfuzz.XXXXXX";
  Folder = mkdtemp(pattern);
  atexit(RemoveFolder);
  ScriptReset(Folder.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = DosOpenFile("FUZZ.MNU", "wb");
  if (!in || fwrite(data, 1, size, in) != size || DosCloseFile(in) != 0) abort();
  bool damaged = false;
  Menu* first = ReadFile("FUZZ.MNU", &damaged);
  if (damaged) {
    delete first;
    return 0;
  }
  // Written back and read again, the file gives the same bytes once more.
  WriteFile("BACK1.MNU", first);
  Menu* second = ReadFile("BACK1.MNU", &damaged);
  if (damaged) abort();
  WriteFile("BACK2.MNU", second);
  if (HostBytes("BACK1.MNU") != HostBytes("BACK2.MNU")) abort();
  delete first;
  delete second;
  DisplaySettings = DefaultDisplaySettings;
  return 0;
}
