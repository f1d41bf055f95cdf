// Saving the menu file. Under a lock that saves of one file take turns
// through, the previous file gets a second name (a link, or a copy where
// links are refused) and the new file is written in full under a temporary
// name of its own; then one rename puts the new file in place and a second
// makes the previous one the backup. Should that second rename fail, the
// first is undone, so a failed save leaves the menu file and its backup as
// they were, and a reader always finds a whole menu file. A menu file that
// is a link inside the program's folder is saved into the file it leads to,
// and the link stays. A save never replaces a file this editor has not seen:
// one that changed since it was loaded or saved here, or one that could not
// be read.
#include <cstring>
#include "menu/menu_file.h"
#include "menu/text_lines.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "platform/ascii.h"

namespace {

constexpr int LockWaitMs = 10000;   // a save elsewhere takes milliseconds; one stuck longer fails this one
// Temporary files of a save or a launch unchanged for this long were left
// by a program that ended in the middle (a save that is alive takes at most
// LockWaitMs to wait and moments to write).
constexpr int StaleSeconds = 15 * 60;
constexpr int NameSize = 130;       // a full DOS name, as HomeDir
constexpr int FolderNameSize = NameSize + 16;   // its folder and a name of 8.3

char TargetName[NameSize];             // the file the menu file name leads to
char Folder[NameSize];                 // the target's folder, ending in a backslash
char BackupName[FolderNameSize];
char LockName[FolderNameSize];
char NewTempName[FolderNameSize];      // the new menu file until it is complete
char OldTempName[FolderNameSize];      // the previous file until it is the backup
const char* Obstacle = nullptr;        // a name in the way of the last failed save

// The version of the menu file this editor last read or wrote.
struct KnownVersion {
  bool Known;          // false before any load: nothing to compare
  bool Exists;         // false: the name had no file
  bool HasSum;         // the checksum of its bytes is known (read here)
  DosFileStamp Stamp;
  uint32_t Sum;
};
KnownVersion Known;
// What the name was when its file could not be read; saves are refused
// until a load reads a file or finds none. Missing when they are not.
DosNameKind NotRead = DosNameKind::Missing;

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

uint32_t ChecksumOfFile(const char* name, bool* read) {
  static char buffer[1 << 16];
  FILE* file = DosOpenFile(name, "rb");
  uint32_t sum = ChecksumStart;
  size_t n;
  while (file && (n = fread(buffer, 1, sizeof buffer, file)) > 0) sum = ChecksumBytes(sum, buffer, n);
  *read = file && !ferror(file);
  if (file) DosCloseFile(file);
  return sum;
}

// Whether the target, as found now (`now` null: no file), is still the
// version this editor knows. Another stamp with the same size and bytes
// (touched, or saved unchanged elsewhere) is the same version.
bool StillKnown(const DosFileStamp* now) {
  if (!Known.Known) return true;
  if (!now || !Known.Exists) return !now && !Known.Exists;
  if (now->Id == Known.Stamp.Id && now->Size == Known.Stamp.Size && now->Time == Known.Stamp.Time) return true;
  bool read = false;
  return now->Size == Known.Stamp.Size && Known.HasSum && ChecksumOfFile(TargetName, &read) == Known.Sum && read;
}

// The same, looking at the target anew; one that cannot be looked at is not.
bool StillKnownByName() {
  DosFileStamp now;
  if (DosStampOfName(TargetName, &now) == 0) return StillKnown(&now);
  return DosExtendedError() == DosErrorFileNotFound && StillKnown(nullptr);
}

// Flushes the file to disk, notes what it now is, and closes it; false when
// any of it failed.
bool FinishNewFile(FILE* file, bool written, DosFileStamp* stamp) {
  bool ok = written && DosCommitFile(file) == 0 && DosStampOfFile(file, stamp) == 0;
  return DosCloseFile(file) == 0 && ok;
}

// The previous file gets its second name, and what it is comes from that
// one look at it; only a file that is not there (never saved) goes without.
int SaveUnderLock(bool overChanges) {
  DosDeleteStaleUnique(Folder, StaleSeconds);
  DosFileStamp previous;
  bool backup = !SameIgnoringCase(BackupName, TargetName);
  bool found = backup ? DosCopyUnique(TargetName, Folder, OldTempName, &previous) == 0
                      : DosStampOfName(TargetName, &previous) == 0;
  if (!found && DosExtendedError() != DosErrorFileNotFound)
    return overChanges || StillKnownByName() ? SaveFailed : SaveChanged;
  if (!overChanges && !StillKnown(found ? &previous : nullptr)) return SaveChanged;
  backup = backup && found;
  FILE* file = DosCreateUniqueFileLike(Folder, NewTempName, found ? &previous : nullptr);
  DosFileStamp stamp;
  bool written = file && WriteSettings(file) == 0 && WriteMenu(RootMenu, file) == 0;
  if (!file || !FinishNewFile(file, written, &stamp)) return SaveFailed;
  if (DosRenameFile(NewTempName, TargetName) != 0) return SaveFailed;
  NewTempName[0] = 0;
  if (backup && DosRenameFile(OldTempName, BackupName) != 0) {
    // The previous file back in place; should that fail too, it stays under
    // its temporary name rather than being deleted.
    DosRenameFile(OldTempName, TargetName);
    OldTempName[0] = 0;
    return SaveFailed;
  }
  OldTempName[0] = 0;
  Known = {true, true, false, stamp, 0};
  return SaveDone;
}

// What stands at the lock's or the backup's name where a file should: a
// folder, a device, or a link out of the folder or to nowhere (a link to a
// file inside is the file's; a link at the backup's name is replaced).
const char* NameInTheWay() {
  DosNameKind lock = DosWhatIs(LockName), backup = DosWhatIs(BackupName);
  if (lock != DosNameKind::Missing && lock != DosNameKind::File) return LockName;
  return backup == DosNameKind::Folder ? BackupName : nullptr;
}

}  // namespace

const char* SaveObstacle() {
  return Obstacle ? strrchr(Obstacle, '\\') + 1 : nullptr;
}

void NoteMenuFileRead(const DosFileStamp& stamp, uint32_t checksum) {
  Known = {true, true, true, stamp, checksum};
  NotRead = DosNameKind::Missing;
}

void NoteMenuFileNotRead(DosNameKind kind) {
  Known = {true, false, false, {}, 0};
  NotRead = kind;
}

void DescribeUnreadMenuFile(char* out, size_t size) {
  const char* what = NotRead == DosNameKind::Folder        ? "is a folder"
                     : NotRead == DosNameKind::OutsideLink ? "is a link out of the program folder or to nowhere"
                     : NotRead == DosNameKind::Device      ? "is not a plain file"
                                                           : "exists but could not be read";
  snprintf(out, size, "%s %s", MenuFileName, what);
}

// A menu that has no file yet makes no backup and leaves an existing .BAK
// alone.
int SaveMenuFile(bool overChanges) {
  if (!MenuFileName[0] || !RootMenu) return SaveFailed;
  if (NotRead != DosNameKind::Missing) return SaveNotRead;
  if (DosTrueName(MenuFileName, TargetName, NameSize) != 0) return SaveFailed;
  MakeNames();
  PcFileWorkBegin();
  FILE* lock = DosLockFile(LockName, LockWaitMs);
  int result = SaveFailed;
  if (lock) {
    NewTempName[0] = OldTempName[0] = 0;
    result = SaveUnderLock(overChanges);
    if (NewTempName[0]) DosDeleteFile(NewTempName);
    if (OldTempName[0]) DosDeleteFile(OldTempName);
    DosUnlockFile(lock, LockName);
  }
  PcFileWorkEnd();
  Obstacle = result == SaveFailed ? NameInTheWay() : nullptr;
  return result;
}
