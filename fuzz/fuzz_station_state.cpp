// Fuzzes the station state reader: each input becomes the launch batch file
// of a scripted PC's program folder; the reader must keep the path sound
// (depth within the letters and the buffer, zero beyond) and delete the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "support/program_state.h"
#include "support/scripted.h"
#include "shell/globals.h"
#include "shell/station_state.h"

namespace {

std::string Folder;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qmxfuzz.XXXXXX";
  Folder = mkdtemp(pattern);
  ScriptReset(Folder.c_str());
  atexit([] { std::filesystem::remove_all(Folder); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Folder + "/LOCAL.BAT";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  ResetProgramState();
  strcpy(StationFileName, "LOCAL.BAT");
  ReadStationState();
  size_t letters = strnlen(MenuPath, MenuPathSize);
  Check(letters < size_t(MenuPathSize));
  Check(PathDepth >= 0 && size_t(PathDepth) == letters);
  for (int i = PathDepth; i < MenuPathSize; ++i) Check(MenuPath[i] == 0);
  Check(ReplayState == (PathDepth == 0 ? ReplayLastMenu : ReplayOpening));
  Check(!std::filesystem::exists(path));
  // The primitives on the path just read stay in bounds too.
  PathPos = 0;
  while (PathPos < PathDepth) {
    int16_t index = PeekPath();
    Check(index == int16_t(MenuPath[PathPos] - 'A'));
    PathPos++;
  }
  PushPath(int16_t(size ? data[0] % 16 : 0));
  Check(PathDepth <= MenuPathSize - 1);
  while (PathDepth > 0) PopPath();
  Check(MenuPath[0] == 0);
  return 0;
}
