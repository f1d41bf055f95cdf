// Saving the menu file. The new file is written in full under a temporary
// name and the previous file copied to the backup name first; then one
// rename puts the new file in place, so the menu file is never missing or
// half written, and a failed save leaves the old file and backup as they were.
#include <cstring>
#include "menu/menu_file.h"
#include "platform/letter_case.h"
#include "platform/pc.h"
#include "shell/globals.h"

namespace {

char BackupName[17];
char NewTempName[17];      // the new menu file until it is complete
char BackupTempName[17];   // the copy of the previous file until it is complete
uint8_t CopyBuffer[4096];

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = UpperAscii(*a);
    char y = UpperAscii(*b);
    if (x != y) return false;
    if (!x) return true;
  }
}

// The menu file's base name with a temporary extension, the second one when
// the first would give the menu file's own name.
void TempName(const char* extension, const char* otherExtension, char* out) {
  BackupFileName(MenuFileName, out);
  size_t base = strlen(out) - 3;   // just after the full stop
  memcpy(out + base, extension, 4);
  if (SameName(out, MenuFileName)) memcpy(out + base, otherExtension, 4);
}

// Flushes the file to disk and closes it; false when any of it failed.
bool FinishFile(FILE* file, bool written) {
  bool ok = written && DosCommitFile(file) == 0;
  return DosCloseFile(file) == 0 && ok;
}

bool CopyFile(const char* from, const char* to) {
  FILE* in = DosOpenFile(from, "rb");
  if (!in) return false;
  FILE* out = DosOpenFile(to, "wb");
  if (!out) {
    DosCloseFile(in);
    return false;
  }
  bool ok = true;
  size_t n = 0;
  while (ok && (n = fread(CopyBuffer, 1, sizeof CopyBuffer, in)) > 0)
    ok = fwrite(CopyBuffer, 1, n, out) == n;
  ok = ok && !ferror(in);
  DosCloseFile(in);
  return FinishFile(out, ok);
}

bool WriteNewFile(const char* name) {
  FILE* file = DosOpenFile(name, "wb");
  if (!file) return false;
  bool ok = WriteSettings(file) == 0 && WriteMenu(RootMenu, file) == 0;
  return FinishFile(file, ok);
}

int FailSave() {
  DosDeleteFile(NewTempName);
  DosDeleteFile(BackupTempName);
  return -1;
}

}  // namespace

// A menu that has no file yet makes no backup and leaves an existing .BAK
// alone. Should the last rename fail, the .BAK already holds the copy of the
// menu file, which itself is unchanged.
int SaveMenuFile() {
  if (!MenuFileName[0] || !RootMenu) return -1;
  BackupFileName(MenuFileName, BackupName);
  TempName("$$$", "$$1", NewTempName);
  TempName("$$B", "$$2", BackupTempName);
  bool backup = !SameName(BackupName, MenuFileName) && DosFileExists(MenuFileName);
  if (backup && !CopyFile(MenuFileName, BackupTempName)) return FailSave();
  if (!WriteNewFile(NewTempName)) return FailSave();
  if (backup && DosRenameFile(BackupTempName, BackupName) != 0) return FailSave();
  if (DosRenameFile(NewTempName, MenuFileName) != 0) return FailSave();
  return 0;
}
