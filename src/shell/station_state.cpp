// The path of open submenus (MenuPath) and the station state file that
// carries it, with the launched item's index, to the next run-mode start.
#include "shell/station_state.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "menu/text_lines.h"
#include "platform/pc.h"
#include "shell/globals.h"

namespace {

// Line 1 after its "REM " prefix: the letters plus CR LF, and one spare.
char PathLine[MenuPathSize + 3];
char NumberLine[100];
// A state file is read only as far as its three lines can reach, whatever
// its size.
constexpr int StateBytes = 4 + int(sizeof PathLine) + 2 * int(sizeof NumberLine);

// The rest of a line; whether it held any byte.
bool SkipRestOfLine(FILE* file) {
  char scrap[128];
  bool skipped = false;
  for (;;) {
    TextLine part = ReadTextLine(scrap, sizeof scrap, file);
    if (part.Length <= 0) return skipped;
    skipped = true;
    if (part.EndsInLf) return true;
  }
}

// Reads one line as ReadWholeLine does (at most size - 1 bytes kept, the last two
// removed), but an over-long line is cut and its rest skipped, so the next
// read starts on the next line.
void ReadStateLine(char* buffer, int size, FILE* file) {
  TextLine line = ReadTextLine(buffer, size, file);
  bool cut = !line.EndsInLf && line.Length == size - 1 && SkipRestOfLine(file);
  if (!cut) CutTail(buffer, 2);
}

// Drops the first four characters of line 1 (the "REM " prefix). False when
// the line ends within them: it holds no path, and the next line is line 2.
bool SkipPrefix(FILE* file) {
  for (int i = 0; i < 4; ++i) {
    int c = fgetc(file);
    if (c == EOF || c == '\n') return false;
  }
  return true;
}

// The decimal number from the fifth character of a "REM n" line, held
// within lo..hi.
long NumberAfterRem(const char* line, long lo, long hi) {
  if (strlen(line) < 5) return 0;
  long value = strtol(line + 4, nullptr, 10);
  return value < lo ? lo : value > hi ? hi : value;
}

}  // namespace

void PushPath(int16_t index) {
  if (PathDepth < 0 || PathDepth >= MenuPathSize - 1) return;
  MenuPath[PathDepth] = char('A' + index);
  ++PathDepth;
  ++PathPos;
}

int16_t PopPath() {
  if (PathDepth <= 0 || PathDepth > MenuPathSize - 1) return -1;
  --PathDepth;
  --PathPos;
  int16_t index = int16_t(MenuPath[PathDepth] - 'A');
  MenuPath[PathDepth] = 0;
  return index;
}

int16_t PeekPath() {
  if (PathPos < 0 || PathPos >= MenuPathSize) return -1;
  return int16_t(MenuPath[PathPos] - 'A');
}

// In a folder others can write, a state file of another user is neither
// read nor deleted: the start shows the root menu.
void ReadStationState() {
  FILE* file = DosOpenOwnFile(StationFileName, StateBytes);
  if (!file) return;
  PathLine[0] = 0;
  if (SkipPrefix(file)) ReadStateLine(PathLine, sizeof PathLine, file);
  memset(MenuPath, 0, sizeof MenuPath);
  memcpy(MenuPath, PathLine, strnlen(PathLine, MenuPathSize - 1));
  ReadStateLine(NumberLine, sizeof NumberLine, file);
  PathDepth = int16_t(NumberAfterRem(NumberLine, 0, (long)strlen(MenuPath)));
  memset(MenuPath + PathDepth, 0, MenuPathSize - PathDepth);
  ReadStateLine(NumberLine, sizeof NumberLine, file);
  SavedIndex = int16_t(NumberAfterRem(NumberLine, INT16_MIN, INT16_MAX));
  DosCloseFile(file);
  DosDeleteFile(StationFileName);
  ReplayState = PathDepth == 0 ? ReplayLastMenu : ReplayOpening;
}
