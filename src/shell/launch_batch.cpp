// The launch batch file: the path and index as REM lines, the item's command
// lines, and the lines that lead back into the start batch file. Made
// exclusively under its own name, which the start of the program has
// deleted (the start script reads it only after the program ended with
// status 0, so it is whole by then); where something is there after all,
// written to a new file of a unique name and renamed into place, so that a
// file someone else made or linked there is replaced, never written
// through. In a folder others can write, only under its exact name.
#include "shell/cycle_services.h"
#include <cstdio>
#include <cstring>
#include "menu/text_lines.h"
#include "platform/pc.h"
#include "shell/folder_wait.h"
#include "shell/globals.h"

namespace {

char LineBuffer[MenuPathSize + 8];
char TempName[13];   // the file until it is whole: a unique name of its own
char FailureCause[100];

bool WriteText(FILE* file, const char* format, const char* text) {
  snprintf(LineBuffer, sizeof LineBuffer, format, text);
  return WriteLine(LineBuffer, file) == 0;
}

bool WriteNumber(FILE* file, int value) {
  snprintf(LineBuffer, sizeof LineBuffer, "REM %d", value);
  return WriteLine(LineBuffer, file) == 0;
}

bool WriteContents(FILE* file, const CommandItem* item) {
  bool ok = WriteText(file, "REM %s", MenuPath);
  ok = WriteNumber(file, PathDepth) && ok;
  ok = WriteNumber(file, SavedIndex) && ok;
  int first = (item->LineCount > 0 && strcmp(item->Lines[0], "!exit") == 0) ? 1 : 0;
  for (int i = first; i < item->LineCount; ++i) ok = WriteLine(item->Lines[i], file) == 0 && ok;
  if (NoReturn == 0 && first == 0) {
    char drive[3] = {char('A' + HomeDrive), ':', 0};
    ok = WriteLine(drive, file) == 0 && ok;
    ok = WriteText(file, "CD %s", HomeDir) && ok;
    ok = WriteLine(StartBatchName, file) == 0 && ok;
  }
  return ok;
}

// The host's reason for the failure just met, noted; -1.
int Failed() {
  snprintf(FailureCause, sizeof FailureCause, "%s", DosErrorCause());
  return -1;
}

// One try; the host's reason noted when it fails.
int TryLaunchBatch(const CommandItem* item) {
  // Not flushed to disk: its reader comes a few milliseconds later on the
  // same host, and the next start retires it.
  if (FILE* file = DosCreateNewFile(StationFileName)) {
    bool ok = WriteContents(file, item);
    if (DosCloseFile(file) == 0 && ok) return 0;
    Failed();
    DosDeleteFile(StationFileName);
    return -1;
  }
  if (DosFolderAway()) return Failed();
  FILE* file = DosCreateUniqueFile("", TempName);
  if (!file) return Failed();
  bool ok = WriteContents(file, item);
  ok = DosCloseFile(file) == 0 && ok;
  if (ok && DosRenameOwnFile(TempName, StationFileName) == 0) return 0;
  Failed();
  DosDeleteFile(TempName);
  return -1;
}

}  // namespace

// A folder that is away (a network folder cut off) is waited for.
int WriteLaunchBatch(const CommandItem* item) {
  FailureCause[0] = 0;
  if (!item || !StationFileName[0]) return -1;
  FileRetry retry = StartFileRetry();
  int written;
  do written = TryLaunchBatch(item);
  while (written != 0 && DosFolderAway() && RetryAfterPause(&retry, true));
  DropKeysTypedDuringWait(retry);
  return written;
}

void DescribeLaunchFailure(char* out, int size) {
  DosFolderRights folder;
  uint32_t owner = 0;
  if (DosFolderRightsOf(StationFileName, &folder) == 0 && DosOwnerOfEntry(StationFileName, &owner) == 0 &&
      !DosMayReplace(folder, owner)) {
    char user[64];
    PcUserName(owner, user, sizeof user);
    int base = int(strcspn(StationFileName, "."));
    snprintf(out, size_t(size), "station %.*s is in use by %s: set QUINMOX to a station name of your own",
             base, StationFileName, user);
    return;
  }
  snprintf(out, size_t(size), "Unable to write the launch batch file %s%s%s", StationFileName,
           FailureCause[0] ? ": " : "", FailureCause);
}
