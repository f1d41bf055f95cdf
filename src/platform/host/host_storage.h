// Drive C: as a host folder: DOS names resolved to host paths without regard
// to case, never reaching outside the mounted folder. Internal to src/platform
// (what the DOS services ask of it is in pc/dos_drive.h).
#pragma once
#include <sys/stat.h>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/pc.h"
#include "platform/pc/dos_drive.h"

// What a resolved name must be: an existing ordinary file, an existing
// directory, a file that may be created (existing one kept, else the
// upper-cased DOS name), or the same as a name that is replaced as it is (a
// rename's target: a link there is the entry itself, wherever it leads).
enum class HostWant { File, Dir, NewFile, NewName };

void HostResetDir();                  // current DOS directory back to C:\ .
bool HostFolderGone();                // the mounted folder is no longer there
// The mounted folder's file system may keep a call waiting: it is not on a
// disk of this machine.
bool HostFolderMayStall();
bool HostResolve(const char* dosName, HostWant want, std::string* hostPath);
// The same for an existing entry, with its stat (links followed), its size
// and times as they are now.
bool HostResolve(const char* dosName, HostWant want, std::string* hostPath, struct stat* st);
// Opens an existing ordinary file for reading (as HostResolve's File finds
// it, one check of it: its name is opened as it is, never through a link,
// unless it is a link or another spelling) and fills *st from the open
// file. The descriptor (close-on-exec), or -1 with errno.
int HostOpenFile(const char* dosName, struct stat* st);
// The host path of a DOS name taken as it is, its folder looked up (a file
// every user names the same way, such as a lock file).
bool HostExactName(const char* dosName, std::string* hostPath);
// For an operation that takes a file's name away (delete, rename): a bare
// name in the root that this process opened or made as an ordinary file
// under that very spelling needs no further check; true once for each such
// opening, with its host path.
bool HostTakeKnownFile(const char* dosName, std::string* hostPath);
// Creates a new host file for `access` (O_WRONLY or O_RDWR), exclusively and
// never through a link: -1 with EEXIST when anything has that name, a link
// to anywhere (or nowhere) included, so no file someone else made or points
// at is ever written. The descriptor is close-on-exec. `mode` as for open.
int HostCreateFile(const std::string& hostPath, int access, mode_t mode = 0666);
// An ordinary file this process has just made at the host path (as
// HostCreateFile notes its own), for HostTakeKnownFile.
void HostNoteMadeFile(const std::string& hostPath);
// The full DOS name ("C:\\DIR\\NAME.EXT") of the file a name leads to, links
// followed, host case kept; for a file that does not exist yet, its folder's
// full name and the upper-cased name. False when it leads outside the folder,
// through a name DOS cannot see, or nowhere (a dangling link).
bool HostTrueName(const char* dosName, std::string* fullName);

// One DOS name component (no separators): false when it is not a valid DOS
// name; otherwise the name truncated to 8.3 as DOS does, case kept.
bool DosComponent(const std::string& in, std::string* out);
// DOS wildcard match of an 8.3 name against a pattern (* and ?), any case.
bool DosPatternMatch(const char* pattern, const std::string& name);


// Whether a listing of the host folder is kept from earlier in the run.
bool HostHasListing(const std::string& dir);

// Which file a host path is (or, with path "" and AT_EMPTY_PATH in flags,
// the open file fd): its type, identity, owner, group and permission bits,
// never its size or times, taken from what the host knows already where it
// can tell, as a network file system's reply to the name's lookup, so no
// second request asks again. flags as for fstatat; false with errno.
bool HostIdentity(int fd, const char* path, int flags, struct stat* st);

