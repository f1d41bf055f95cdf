// Menu files in a folder shared by several users: in a folder others can
// write, only files of root, the folder's owner or this user are run or
// saved over (a save keeps the old file's mode and group), and the sticky
// bit lets only a file's owner or the folder's replace it.
#include "menu/menu_trust.h"
#include <cstdio>
#include <cstring>

namespace {

char Refusal[200];

// The bare name of a DOS name, for messages.
const char* BareName(const char* name) {
  const char* slash = strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

void BelongsTo(const char* name, uint32_t owner, const char* why, char* out, size_t size) {
  char user[64];
  PcUserName(owner, user, sizeof user);
  snprintf(out, size, "%s belongs to %s%s", BareName(name), user, why);
}

// The owner of what is at `name` now, where there is a file: true with it.
bool OwnerNow(const char* name, uint32_t* owner) {
  DosFileStamp stamp;
  if (DosStampOfName(name, &stamp) != 0) return false;
  *owner = stamp.Owner;
  return true;
}

constexpr const char* StickyWhy = ": in this folder only its owner or the folder's owner may replace it";

// Whether a save in the folder may not replace the file, the reason noted:
// another user's that the folder does not trust, or one the sticky bit keeps.
bool RefusedFile(const DosFolderRights& folder, const char* name, const char* trueName, const DosFileStamp& file) {
  if (DistrustedMenuFile(name, trueName, file, Refusal, sizeof Refusal)) {
    strncat(Refusal, ", not to you, root or the folder's owner", sizeof Refusal - strlen(Refusal) - 1);
    return true;
  }
  if (!DosMayReplace(folder, file.Owner)) {
    BelongsTo(trueName, file.Owner, StickyWhy, Refusal, sizeof Refusal);
    return true;
  }
  return false;
}

// The rights of a folder where several users' files may meet (shared or
// sticky); false elsewhere, where no save is refused.
bool GuardedFolder(const char* trueName, DosFolderRights* folder) {
  Refusal[0] = 0;
  return DosFolderRightsOf(trueName, folder) == 0 && (folder->Shared || folder->Sticky);
}

}  // namespace

bool DistrustedMenuFile(const char* name, const char* trueName, const DosFileStamp& file, char* out, size_t size) {
  DosFolderRights here, there;
  uint32_t entry = 0;
  if (DosFolderRightsOf(name, &here) == 0 && DosOwnerOfEntry(name, &entry) == 0 && !DosTrusts(here, entry)) {
    BelongsTo(name, entry, "", out, size);
    return true;
  }
  if (DosFolderRightsOf(trueName, &there) == 0 && !DosTrusts(there, file.Owner)) {
    BelongsTo(trueName, file.Owner, "", out, size);
    return true;
  }
  return false;
}

bool RefuseUntrustedSave(const char* name, const char* trueName, const char* backupName) {
  DosFolderRights folder;
  if (!GuardedFolder(trueName, &folder)) return false;
  DosFileStamp file;
  uint32_t owner = 0;
  if (DosStampOfName(trueName, &file) == 0 && RefusedFile(folder, name, trueName, file)) return true;
  if (backupName && OwnerNow(backupName, &owner) && !DosMayReplace(folder, owner)) {
    BelongsTo(backupName, owner, StickyWhy, Refusal, sizeof Refusal);
    return true;
  }
  return false;
}

bool RefuseUntrustedTarget(const char* name, const char* trueName, const DosFileStamp& file) {
  DosFolderRights folder;
  return GuardedFolder(trueName, &folder) && RefusedFile(folder, name, trueName, file);
}

bool NoteRefusedReplace(const char* name) {
  DosFolderRights folder;
  uint32_t owner = 0;
  if (DosFolderRightsOf(name, &folder) != 0 || !OwnerNow(name, &owner) || DosMayReplace(folder, owner)) return false;
  BelongsTo(name, owner, StickyWhy, Refusal, sizeof Refusal);
  return true;
}

bool NoteLockHeldByOther(const char* lockName) {
  if (!DosLockHolder()[0]) return false;
  snprintf(Refusal, sizeof Refusal, "its lock %s is held by %s", BareName(lockName), DosLockHolder());
  return true;
}

const char* SaveRefusal() { return Refusal; }
