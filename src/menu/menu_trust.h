// Menu files in a folder shared by several users: whose they may be for a
// station to run them or an editor to save over them, and why not.
#pragma once
#include <cstddef>
#include "platform/pc.h"

// The message when the menu file `name` (a link too), or the file `file` it
// leads to (true name `trueName`), belongs to a user its folder does not
// trust: "NAME belongs to USER". False when both are trusted.
bool DistrustedMenuFile(const char* name, const char* trueName, const DosFileStamp& file, char* out, size_t size);
// Before a save over the file `trueName` reached as `name`, with backup
// `backupName` (null: none): whether it must be refused because the file
// is another user's (its mode and group would be kept for them) or because
// the sticky bit lets this user replace neither it nor its backup. The
// reason is then SaveRefusal().
bool RefuseUntrustedSave(const char* name, const char* trueName, const char* backupName);
// The same for the file `file` that the save, under its lock, found there
// and is about to replace (it may have been swapped since the name was
// looked at).
bool RefuseUntrustedTarget(const char* name, const char* trueName, const DosFileStamp& file);
// After a rename onto `name` failed: whether the sticky bit refused it,
// and SaveRefusal() says so.
bool NoteRefusedReplace(const char* name);
// After a lock wait that ran out: whether another user holds the lock
// `lockName`, and SaveRefusal() names them.
bool NoteLockHeldByOther(const char* lockName);
// Why the last save was refused (SaveRefused); empty when it was not.
const char* SaveRefusal();
