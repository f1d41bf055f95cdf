// Saving the menu file. The new file is written in full under a temporary
// name of its own and the previous file copied to another; then renames put
// the copy in place as the backup and the new file as the menu file, so the
// menu file and its backup are never missing or half written, whoever saves
// at the same time. Saves of one file take turns through a lock held for the
// length of the save. A menu file that is a link inside the program's folder
// is saved into the file it leads to, and the link stays.
#include <cstring>
#include "menu/menu_file.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "platform/ascii.h"

namespace {

constexpr int LockWaitMs = 10000;   // a save elsewhere takes milliseconds; one stuck longer fails this one
constexpr int NameSize = 130;       // a full DOS name, as HomeDir
constexpr int FolderNameSize = NameSize + 16;   // its folder and a name of 8.3

char TargetName[NameSize];             // the file the menu file name leads to
char Folder[NameSize];                 // the target's folder, ending in a backslash
char BackupName[FolderNameSize];
char LockName[FolderNameSize];
char NewTempName[FolderNameSize];      // the new menu file until it is complete
char BackupTempName[FolderNameSize];   // the copy of the previous file until it is complete
uint8_t CopyBuffer[4096];

// The target's folder, backup and lock names; the lock takes the second
// extension when the first would give the target's own name.
void MakeNames() {
  const char* base = strrchr(TargetName, '\\') + 1;
  size_t folder = size_t(base - TargetName);
  memcpy(Folder, TargetName, folder);
  Folder[folder] = 0;
  char name[17];
  BackupFileName(base, name);
  snprintf(BackupName, sizeof BackupName, "%s%s", Folder, name);
  memcpy(name + strlen(name) - 3, "$LK", 4);
  if (SameIgnoringCase(name, base)) memcpy(name + strlen(name) - 3, "$L1", 4);
  snprintf(LockName, sizeof LockName, "%s%s", Folder, name);
}

// Flushes the file to disk and closes it; false when any of it failed.
bool FinishFile(FILE* file, bool written) {
  bool ok = written && DosCommitFile(file) == 0;
  return DosCloseFile(file) == 0 && ok;
}

bool CopyInto(const char* from, FILE* out) {
  FILE* in = DosOpenFile(from, "rb");
  bool ok = in != nullptr;
  size_t n = 0;
  while (ok && (n = fread(CopyBuffer, 1, sizeof CopyBuffer, in)) > 0)
    ok = fwrite(CopyBuffer, 1, n, out) == n;
  ok = ok && !ferror(in);
  if (in) DosCloseFile(in);
  return FinishFile(out, ok);
}

bool WriteNewFile(FILE* file) {
  bool ok = WriteSettings(file) == 0 && WriteMenu(RootMenu, file) == 0;
  return FinishFile(file, ok);
}

bool SaveUnderLock() {
  bool backup = !SameIgnoringCase(BackupName, TargetName) && DosFileExists(TargetName);
  if (backup) {
    FILE* copy = DosCreateUniqueFile(Folder, BackupTempName);
    if (!copy || !CopyInto(TargetName, copy)) return false;
  }
  FILE* file = DosCreateUniqueFile(Folder, NewTempName);
  if (!file || !WriteNewFile(file)) return false;
  if (backup && DosRenameFile(BackupTempName, BackupName) != 0) return false;
  BackupTempName[0] = 0;
  if (DosRenameFile(NewTempName, TargetName) != 0) return false;
  NewTempName[0] = 0;
  return true;
}

}  // namespace

// A menu that has no file yet makes no backup and leaves an existing .BAK
// alone. Should the last rename fail, the .BAK already holds the copy of the
// menu file, which itself is unchanged.
int SaveMenuFile() {
  if (!MenuFileName[0] || !RootMenu) return -1;
  if (DosTrueName(MenuFileName, TargetName, NameSize) != 0) return -1;
  MakeNames();
  FILE* lock = DosLockFile(LockName, LockWaitMs);
  if (!lock) return -1;
  NewTempName[0] = BackupTempName[0] = 0;
  bool saved = SaveUnderLock();
  if (NewTempName[0]) DosDeleteFile(NewTempName);
  if (BackupTempName[0]) DosDeleteFile(BackupTempName);
  DosUnlockFile(lock, LockName);
  return saved ? 0 : -1;
}
