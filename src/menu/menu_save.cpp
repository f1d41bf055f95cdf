// Saving the menu file. Under a lock that saves of one file take turns
// through, the previous file gets a second name, NAME.$BK (a link, or a copy
// where links are refused), and the new file is written in full under a
// temporary name of its own; then one rename puts the new file in place and
// a second makes the previous one the backup. Should that second rename
// fail, the first is undone, so a failed save leaves the menu file and its
// backup as they were, and a reader always finds a whole menu file. A save
// that ended in the middle (killed, its host lost) leaves NAME.$BK: the next
// save, or the editor's next load, finishes it (the menu file had been
// replaced) or drops it (it had not). A menu file that
// is a link inside the program's folder is saved into the file it leads to,
// and the link stays. A save never replaces a file this editor has not seen:
// one that changed since it was loaded or saved here, or one that could not
// be read.
#include <cstring>
#include "menu/menu_file.h"
#include "menu/menu_trust.h"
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
char KeepName[FolderNameSize];         // NAME.$BK: the previous file until it is the backup
FILE* Lock = nullptr;                  // the save's lock while it runs
char Cause[100];                       // the host's reason the last save failed, or ""
bool KeepMade = false;                 // KeepName is this save's second name of the menu file
bool KeepInTheWay = false;             // something that is no save's is at KeepName
bool LeftBehind = false;               // this save found files of one that ended in the middle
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
char NotReadCause[100];   // the host's reason, for a file that could not be read

// The backup's name with the extension `ext`, or `other` where that would
// give the target's own name.
void NameBeside(const char* base, const char* ext, const char* other, char* out) {
  char name[17];
  BackupFileName(base, name);
  memcpy(name + strlen(name) - 3, ext, 4);
  if (SameIgnoringCase(name, base)) memcpy(name + strlen(name) - 3, other, 4);
  snprintf(out, FolderNameSize, "%s%s", Folder, name);
}

// The target's folder, backup, lock and second names.
void MakeNames() {
  const char* base = strrchr(TargetName, '\\') + 1;
  size_t folder = size_t(base - TargetName);
  memcpy(Folder, TargetName, folder);
  Folder[folder] = 0;
  char name[17];
  BackupFileName(base, name);
  snprintf(BackupName, sizeof BackupName, "%s%s", Folder, name);
  NameBeside(base, "$LK", "$L1", LockName);
  NameBeside(base, "$BK", "$B1", KeepName);
}

// A failed step's result, its cause noted before later steps (undoing,
// the unlock) can change it.
int Failed(int result) {
  snprintf(Cause, sizeof Cause, "%s", DosErrorCause());
  return result;
}

// Whether the lock is still this save's before a rename; where not, the
// result to stop with (*result), its cause noted.
bool LockLost(int* result) {
  int held = DosLockStillHeld(Lock, LockName);
  if (held == 1) return false;
  *result = held == 0 ? SaveTakenOver : Failed(SaveFailed);
  return true;
}

bool HasBackup() { return !SameIgnoringCase(BackupName, TargetName); }

// Whether two files hold the same bytes (both read to the end).
bool SameBytes(const char* a, const char* b) {
  static char one[1 << 15], two[1 << 15];
  FILE* x = DosOpenFile(a, "rb");
  FILE* y = x ? DosOpenFile(b, "rb") : nullptr;
  bool same = y != nullptr;
  size_t n = 0;
  while (same && (n = fread(one, 1, sizeof one, x)) > 0) same = fread(two, 1, n, y) == n && memcmp(one, two, n) == 0;
  same = same && fread(two, 1, 1, y) == 0 && !ferror(x) && !ferror(y);
  if (x) DosCloseFile(x);
  if (y) DosCloseFile(y);
  return same;
}

// Whether the file `stamp` at `name` is the file `other` at `otherName`: by
// identity, or else by size and bytes, where a file system numbers the
// files of two names apart although they are one (sshfs does).
bool SameFileAs(const DosFileStamp& stamp, const char* name, const DosFileStamp& other, const char* otherName) {
  return stamp.Id == other.Id || (stamp.Size == other.Size && SameBytes(name, otherName));
}

// What is at KeepName, against the target as found now (null: none): the
// target itself or a copy of its bytes (its save ended before the new file
// was in place, or has not got there yet), the backup itself (a rename onto
// the same file does nothing, as when saves that keep no lock met), the
// file before the target (its save ended between the renames), or
// something that is no save's: not an ordinary file, or one of a user who
// is neither this one nor the target's owner (a station user in the
// folder's group may make files there).
enum class Leftover { None, Current, Backup, Previous, InTheWay };
Leftover LookAtLeftover(const DosFileStamp* target) {
  DosFileStamp kept, backup;
  if (DosStampOfExactName(KeepName, &kept) != 0)
    return DosExtendedError() == DosErrorFileNotFound ? Leftover::None : Leftover::InTheWay;
  bool backupThere = DosStampOfName(BackupName, &backup) == 0;
  if (target && kept.Id == target->Id) return Leftover::Current;
  if (backupThere && kept.Id == backup.Id) return Leftover::Backup;
  if (!kept.Mine && !(target && kept.Owner == target->Owner)) return Leftover::InTheWay;
  if (target && SameFileAs(kept, KeepName, *target, TargetName)) return Leftover::Current;
  if (backupThere && SameFileAs(kept, KeepName, backup, BackupName)) return Leftover::Backup;
  return Leftover::Previous;
}

// The same with the target looked at anew; *target gets its stamp.
Leftover LookAtLeftoverAndTarget(DosFileStamp* target, bool* found) {
  *found = DosStampOfName(TargetName, target) == 0;
  return LookAtLeftover(*found ? target : nullptr);
}

uint32_t ChecksumOfFile(const char* name, bool* read) {
  static char buffer[1 << 16];
  FILE* file = DosOpenFile(name, "rb");
  ByteSum sum = StartByteSum(ChecksumStart);
  size_t n;
  while (file && (n = fread(buffer, 1, sizeof buffer, file)) > 0) AddToByteSum(&sum, buffer, n);
  *read = file && !ferror(file);
  if (file) DosCloseFile(file);
  return ByteSumValue(sum);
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
  bool committed = DosCommitFile(file) == 0;   // also the host's reason a write failed
  bool ok = written && committed && DosStampOfFile(file, stamp) == 0;
  return DosCloseFile(file) == 0 && ok;
}

// The previous file gets its second name, and what it is comes from that
// one look at it; only a file that is not there (never saved) goes without.
// A second name left by a save that ended in the middle is taken first: the
// target's own stays as this save's, the file before it becomes the backup
// (that save's last step). Where the file system keeps no locks, another
// save may be making or moving the same name meanwhile: after each step the
// name is tried again, a few times. 1 named, 0 no target, -1 failed.
int KeepPrevious(DosFileStamp* previous) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt > 1) PcDelay(5);   // a live save without a lock is gone in moments
    if (DosLinkFile(TargetName, KeepName, Folder, previous, Lock) == 0) {
      KeepMade = true;
      return 1;
    }
    int error = DosExtendedError();
    if (error != DosErrorFileExists) return error == DosErrorFileNotFound ? 0 : -1;
    bool found = false;
    Leftover left = LookAtLeftoverAndTarget(previous, &found);
    if (left == Leftover::Current) return 1;
    if (left == Leftover::None) continue;
    KeepInTheWay = left == Leftover::InTheWay;
    LeftBehind = true;
    if (left == Leftover::InTheWay) return -1;
    if (left == Leftover::Backup) DosDeleteFile(KeepName);
    else DosRenameFile(KeepName, BackupName);
  }
  return -1;
}

// Whether the second name, after its rename to the backup failed, still
// holds this save's previous file: where saves keep no lock, another may
// have made it the backup meanwhile, and made the new file's second name.
// (Not told by bytes: a file saved unchanged has the previous one's. Where
// names are numbered apart, the previous file put back in place of another
// second name of the new one is the same bytes.)
bool StillKept(const DosFileStamp& saved) {
  DosFileStamp kept;
  return DosStampOfExactName(KeepName, &kept) == 0 && kept.Id != saved.Id;
}

// Before each rename the lock is looked at again: a save whose lock went
// to another (its host cut off from a network folder for longer than the
// server keeps a lock) stops and undoes what it did. After the renames the
// folder is flushed, so that the new names are on disk when the save says
// it is done.
int SaveUnderLock(bool overChanges) {
  DosFileStamp previous;
  bool backup = HasBackup();
  int kept = backup ? KeepPrevious(&previous) : DosStampOfName(TargetName, &previous) == 0 ? 1 : 0;
  bool found = kept == 1;
  int stopped = SaveFailed;
  if (kept == -1 && DosLockStillHeld(Lock, LockName) == 0) return SaveTakenOver;   // (the copy's rename stopped)
  if (kept == -1 || (!found && DosExtendedError() != DosErrorFileNotFound))
    return overChanges || StillKnownByName() ? Failed(SaveFailed) : SaveChanged;
  // Its mode and group go to the new file: the one found under the lock is judged.
  if (found && RefuseUntrustedTarget(MenuFileName, TargetName, previous)) return SaveRefused;
  if (!overChanges && !StillKnown(found ? &previous : nullptr)) return SaveChanged;
  backup = backup && found;
  FILE* file = DosCreateUniqueFileLike(Folder, NewTempName, found ? &previous : nullptr, Lock);
  DosFileStamp stamp;
  bool written = file && WriteMenuFile(RootMenu, file) == 0;
  if (!file || !FinishNewFile(file, written, &stamp)) return Failed(SaveFailed);
  if (LockLost(&stopped)) return stopped;
  if (DosRenameFile(NewTempName, TargetName) != 0) {
    int failed = Failed(SaveFailed);
    return NoteRefusedReplace(TargetName) ? SaveRefused : failed;
  }
  NewTempName[0] = 0;
  KeepMade = false;   // the previous file's only name now
  // A second name taken meanwhile was made the backup by a save that keeps
  // no lock (the file system shares none): this one is done all the same.
  bool lost = backup && LockLost(&stopped);
  if (lost || (backup && DosRenameFile(KeepName, BackupName) != 0 && StillKept(stamp))) {
    if (!lost) stopped = Failed(SaveFailed);
    // The previous file back in place; should that fail too, it stays
    // under its second name, for the next save to make it the backup.
    DosRenameFile(KeepName, TargetName);
    if (!lost && NoteRefusedReplace(BackupName)) return SaveRefused;
    return stopped;
  }
  Known = {true, true, false, stamp, 0};
  return DosCommitFolder(Folder) == 0 ? SaveDone : Failed(SaveNotFlushed);
}

// A save that ended in the middle is finished or undone when the editor
// loads the file, under the lock, and its temporary files are looked for:
// one look at the second name where there is nothing to do. Stations leave
// it to the editors.
void SettleKilledSave() {
  if (NoEdit || !MenuFileName[0] || DosTrueName(MenuFileName, TargetName, NameSize) != 0) return;
  MakeNames();
  DosFileStamp kept, target;
  if (!HasBackup() || (DosStampOfExactName(KeepName, &kept) != 0 && DosExtendedError() == DosErrorFileNotFound))
    return;
  FILE* lock = DosLockFile(LockName, LockWaitMs);
  if (!lock) return;
  bool found = false;
  Leftover left = LookAtLeftoverAndTarget(&target, &found);
  if (left == Leftover::Current || left == Leftover::Backup) DosDeleteFile(KeepName);
  if (left == Leftover::Previous) DosRenameFile(KeepName, BackupName);
  DosDeleteStaleUnique(Folder, StaleSeconds, lock);
  DosUnlockFile(lock, LockName);
}

// What stands at the lock's or the backup's name where a file should: a
// folder, a device, or a link out of the folder or to nowhere (a link to a
// file inside is the file's; a link at the backup's name is replaced).
const char* NameInTheWay() {
  DosNameKind lock = DosWhatIs(LockName), backup = DosWhatIs(BackupName);
  if (lock != DosNameKind::Missing && lock != DosNameKind::File) return LockName;
  if (KeepInTheWay) return KeepName;
  return backup == DosNameKind::Folder ? BackupName : nullptr;
}

}  // namespace

const char* SaveObstacle() {
  return Obstacle ? strrchr(Obstacle, '\\') + 1 : nullptr;
}

// Each within the message line: the lock's message drops a word for a long
// name.
void DescribeSaveFailure(int result, char* out, size_t size) {
  const char* cause = Cause;
  if (result == SaveFolderGone) {
    snprintf(out, size, "The program folder is gone: %s", PcHostCurrentDir());
  } else if (result == SaveTakenOver) {
    bool fits = strlen(MenuFileName) <= 9;
    snprintf(out, size, "Another save of %s took over while the %sfolder was away: not saved", MenuFileName,
             fits ? "program " : "");
  } else if (result == SaveNotFlushed) {
    snprintf(out, size, "Unable to save menu file %s: in place, not flushed: %s", MenuFileName, cause);
  } else if (SaveObstacle()) {
    snprintf(out, size, "Unable to save menu file %s: %s is in the way", MenuFileName, SaveObstacle());
  } else {
    snprintf(out, size, "Unable to save menu file %s%s%s", MenuFileName, *cause ? ": " : "", cause);
  }
}

void NoteMenuFileRead(const DosFileStamp& stamp, uint32_t checksum) {
  Known = {true, true, true, stamp, checksum};
  NotRead = DosNameKind::Missing;
  SettleKilledSave();
}

void NoteMenuFileNotRead(DosNameKind kind) {
  Known = {true, false, false, {}, 0};
  NotRead = kind;
  snprintf(NotReadCause, sizeof NotReadCause, "%s", kind == DosNameKind::Missing ? "" : DosErrorCause());
  SettleKilledSave();
}

const char* NotAMenuFileText(DosNameKind kind) {
  return kind == DosNameKind::Folder        ? "is a folder"
         : kind == DosNameKind::OutsideLink ? "is a link out of the program folder or to nowhere"
         : kind == DosNameKind::Device      ? "is not a plain file"
                                            : nullptr;
}

void DescribeUnreadMenuFile(char* out, size_t size) {
  const char* what = NotAMenuFileText(NotRead);
  if (what)
    snprintf(out, size, "%s %s", MenuFileName, what);
  else if (NotReadCause[0])
    snprintf(out, size, "%s could not be read: %s", MenuFileName, NotReadCause);
  else
    snprintf(out, size, "%s exists but could not be read", MenuFileName);
}

// A menu that has no file yet makes no backup and leaves an existing .BAK
// alone.
int SaveMenuFile(bool overChanges) {
  if (!MenuFileName[0] || !RootMenu) return SaveFailed;
  if (NotRead != DosNameKind::Missing) return SaveNotRead;
  if (DosTrueName(MenuFileName, TargetName, NameSize) != 0) return SaveFailed;
  MakeNames();
  if (RefuseUntrustedSave(MenuFileName, TargetName, HasBackup() ? BackupName : nullptr)) return SaveRefused;
  PcFileWorkBegin();
  Cause[0] = 0;
  Lock = DosLockFile(LockName, LockWaitMs, &LeftBehind);
  int result = Lock ? SaveFailed : Failed(SaveFailed);
  if (!Lock && NoteLockHeldByOther(LockName)) result = SaveRefused;
  KeepInTheWay = false;
  if (Lock) {
    NewTempName[0] = 0;
    KeepMade = false;
    result = SaveUnderLock(overChanges);
    if (NewTempName[0]) DosDeleteFile(NewTempName);
    // (A second name that a save which lost its lock made may be its new
    // holder's by now; should it not be, the next save settles it.)
    if (KeepMade && result != SaveTakenOver) DosDeleteFile(KeepName);
    // Temporary files of launches, and of saves on other hosts, that ended
    // in the middle (those of this host's are gone with the lock's take-
    // over): the folder is read for them when this save found such a save's
    // files, else they are looked for in a listing of the folder kept
    // anyway; the lock file, just written, tells the folder's time.
    DosDeleteStaleUnique(Folder, StaleSeconds, Lock, LeftBehind);
    DosUnlockFile(Lock, LockName);
    Lock = nullptr;
  }
  PcFileWorkEnd();
  Obstacle = result == SaveFailed ? NameInTheWay() : nullptr;
  if (result == SaveFailed && !Obstacle && DosFolderGone()) result = SaveFolderGone;
  return result;
}
