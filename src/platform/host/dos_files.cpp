// The DOS file services on the host: files by DOS name on drive C:, opened,
// made, locked, renamed, linked and deleted as host files, their stamps and
// DOS's error codes for what the host said. Files left open are closed when
// the process ends.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include "platform/pc/backend.h"
#include "platform/host/host_storage.h"

namespace {

std::set<FILE*> OpenFiles;
int LastError = 0;                    // DosExtendedError
std::set<std::string> StaleSwept;     // host folders DosDeleteStaleUnique has looked through
std::map<FILE*, struct stat> Locks;   // the lock files held, as they were when locked
char LockHolderName[64];              // DosLockHolder
// The buffer of the file being written, while it is open: one given before
// the first write spares C stdio its look at the file (a request on a
// network file system) to choose one. One file at a time; others choose.
char WriteBuffer[1 << 16];
FILE* WriteBufferUser = nullptr;

FILE* Track(FILE* file) {
  if (file) OpenFiles.insert(file);
  return file;
}

uint32_t RandomWord() {
  uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) == sizeof value) return value;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return uint32_t(now.tv_nsec) ^ uint32_t(now.tv_sec) * 2654435761u ^ uint32_t(getpid()) << 16;
}

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + now.tv_nsec / 1e9;
}

int ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT: return DosErrorFileNotFound;
    case ENOTDIR: return DosErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ELOOP: return DosErrorAccessDenied;
    default: return DosErrorGeneralFailure;
  }
}

int ErrorOfKind(DosNameKind kind) {
  switch (kind) {
    case DosNameKind::Missing: return DosErrorFileNotFound;
    case DosNameKind::Unreadable: return DosErrorGeneralFailure;
    default: return DosErrorAccessDenied;
  }
}

// Why a name could not be used, when the host lookup refused it.
int ErrorOfName(const char* name) { return ErrorOfKind(HostWhatIs(name)); }

void StampOf(const struct stat& st, DosFileStamp* out) {
  out->Id = uint64_t(st.st_dev) * 0x9E3779B97F4A7C15ull ^ uint64_t(st.st_ino);
  out->Size = uint64_t(st.st_size);
  out->Time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->Mode = uint32_t(st.st_mode & 0777);
  out->Group = uint32_t(st.st_gid);
  out->Owner = uint32_t(st.st_uid);
  out->Mine = st.st_uid == geteuid();
}

// The host folder of a DOS folder `dir` (ending in a backslash, or "" for
// the current one), where unique names are made.
bool UniqueFolder(const char* dir, std::string* folder) {
  return HostResolve(*dir ? dir : ".", HostWant::Dir, folder);
}

// A fresh unique name in the folder: `name` gets the DOS name, *path the
// host path. Only the folder was looked up, never the name: it is made
// exclusively, so no listing of the folder is needed to find another
// spelling of it.
void UniqueName(const std::string& folder, const char* dir, char* name, std::string* path) {
  unsigned word = unsigned(RandomWord());
  sprintf(name, "%s%08X.$$$", dir, word);
  *path = folder + "/" + (name + strlen(dir));
}

bool CopyInto(const char* from, FILE* out) {
  static char buffer[1 << 16];
  FILE* in = DosOpenFile(from, "rb");
  bool ok = in != nullptr;
  size_t n = 0;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  ok = ok && !ferror(in);
  if (in) DosCloseFile(in);
  ok = DosCommitFile(out) == 0 && ok;
  return DosCloseFile(out) == 0 && ok;
}

// Which file an open file (path "") or a name is, as HostIdentity tells:
// for an open file, what its creation's reply gave.
bool Identify(int fd, const char* path, struct stat* out) {
  return HostIdentity(fd, path, *path ? 0 : AT_EMPTY_PATH, out);
}

// Whether the open file, as Identify gave it, is still the one the host
// path names.
bool SameFile(const struct stat& opened, const std::string& path) {
  struct stat named;
  return Identify(AT_FDCWD, path.c_str(), &named) && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void PauseBriefly() {
  timespec pause = {0, 5000000};
  nanosleep(&pause, nullptr);
}

// Write-locks the whole file, trying again every 5 ms until the deadline:
// 1 locked, 0 still held by another, -1 the file system keeps no locks.
int LockUntil(int fd, double deadline) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 1;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return -1;
    if (Seconds() >= deadline) return 0;
    PcNoteWaitReason(PcWaitReason::Lock);   // a wait shown says another holds it
    PauseBriefly();
  }
}

}  // namespace

void HostResetDrive() {
  HostResetDir();
  StaleSwept.clear();
}

// A file opened for reading is read whole at once when it fits this buffer
// (one request on a network file system, and its readers' seeks cost
// nothing) and handed out from memory; a larger one is read as a stream.
// One such file at a time; the others are streams too.
struct WholeFile {
  FILE* File = nullptr;     // the stream over Data, while open
  struct stat Opened {};    // the file as it was opened
  char Data[1 << 18];
  char Buffer[1 << 16];     // the stream's own: unbuffered, a memory stream reads a byte per call
};
WholeFile Whole;

// Readers get no stream buffer from the heap: they take large blocks
// themselves, and allocating one would make the heap merge every block a
// destroyed menu tree left (most of a reload's time). The memory stream has
// a static one.
FILE* ReadStream(int fd, const struct stat& st) {
  if (!Whole.File && st.st_size < off_t(sizeof Whole.Data)) {
    // One byte more than its size: a regular file reads short only at its
    // end, so a full read means it grew, and it is read as a stream after
    // all. (Asking for more than the file holds costs requests on a
    // network file system that splits a read into pieces.)
    size_t asked = size_t(st.st_size) + 1;
    ssize_t n = read(fd, Whole.Data, asked);
    if (n >= 0 && size_t(n) < asked) {
      close(fd);
      Whole.File = fmemopen(Whole.Data, size_t(n), "rb");
      if (Whole.File) {
        setvbuf(Whole.File, Whole.Buffer, _IOFBF, sizeof Whole.Buffer);
        Whole.Opened = st;
      }
      return Whole.File;
    }
    if (n < 0 || lseek(fd, 0, SEEK_SET) != 0) {
      close(fd);
      return nullptr;
    }
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  if (file) setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

FILE* DosOpenFile(const char* name, const char* mode) {
  std::string path;
  if (!mode || !*mode) return nullptr;
  if (strcmp(mode, "r") == 0 || strcmp(mode, "rb") == 0) {
    struct stat st;
    int fd = HostOpenFile(name, &st);
    FILE* file = fd >= 0 ? ReadStream(fd, st) : nullptr;
    int error = errno;
    // A name refused says why; a file there that would not open, its error.
    DosNameKind kind = fd < 0 ? (error == ENOENT ? DosNameKind::Missing : HostWhatIs(name)) : DosNameKind::File;
    if (!file) LastError = kind == DosNameKind::File ? ErrorOfErrno(error) : ErrorOfKind(kind);
    return Track(file);
  }
  HostWant want = mode[0] == 'r' ? HostWant::File : HostWant::NewFile;
  if (!HostResolve(name, want, &path)) {
    LastError = ErrorOfName(name);
    return nullptr;
  }
  FILE* file = fopen(path.c_str(), mode);
  if (!file) LastError = ErrorOfErrno(errno);
  if (file && mode[0] == 'r' && !strchr(mode, '+')) setvbuf(file, nullptr, _IONBF, 0);
  return Track(file);
}

// The first bytes of a file opened by DosOpenOwnFile, handed out from memory.
char OwnData[4096];

// The station's own file in a folder others can write: its exact name, no
// link, an ordinary file. The descriptor, or -1 with LastError set.
int OpenExactFile(const char* name, struct stat* st) {
  std::string path;
  if (!HostExactName(name, &path)) {
    LastError = DosErrorPathNotFound;
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    LastError = errno == ENOENT ? DosErrorFileNotFound : ErrorOfErrno(errno);
    return -1;
  }
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    LastError = DosErrorAccessDenied;
    return -1;
  }
  HostNoteMadeFile(path);
  return fd;
}

FILE* DosOpenOwnFile(const char* name, int limit) {
  DosFolderRights rights{};
  bool shared = DosFolderRightsOf(name, &rights) == 0 && rights.Shared;
  struct stat st;
  int fd = shared ? OpenExactFile(name, &st) : HostOpenFile(name, &st);
  if (fd < 0 && !shared) {
    int error = errno;
    DosNameKind kind = error == ENOENT ? DosNameKind::Missing : HostWhatIs(name);
    LastError = kind == DosNameKind::File ? ErrorOfErrno(error) : ErrorOfKind(kind);
  }
  if (fd < 0) return nullptr;
  if (!DosTrusts(rights, uint32_t(st.st_uid))) {
    close(fd);
    LastError = DosErrorAccessDenied;
    return nullptr;
  }
  // One byte more than the file's size, up to the limit: a regular file
  // reads short only at its end, so one read (one request on a network
  // file system) is enough.
  size_t want = std::min({size_t(limit), sizeof OwnData, size_t(st.st_size) + 1});
  ssize_t got = read(fd, OwnData, want);
  close(fd);
  FILE* file = got < 0 ? nullptr : fmemopen(OwnData, size_t(got), "rb");
  if (!file) LastError = DosErrorGeneralFailure;
  return Track(file);
}

int DosRenameOwnFile(const char* from, const char* to) {
  DosFolderRights rights{};
  std::string source, target;
  if (DosFolderRightsOf(to, &rights) != 0 || !rights.Shared) return DosRenameFile(from, to);
  if (!HostExactName(to, &target) || !(HostTakeKnownFile(from, &source) || HostResolve(from, HostWant::File, &source))) {
    LastError = DosErrorPathNotFound;
    return -1;
  }
  if (rename(source.c_str(), target.c_str()) == 0) return 0;
  LastError = ErrorOfErrno(errno);
  return -1;
}

FILE* PcOpenHostFile(const char* hostPath) {
  if (!hostPath) return nullptr;
  if (strcmp(hostPath, "-") == 0) return Track(stdin);
  FILE* file = fopen(hostPath, "rb");
  struct stat info;
  if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
    fclose(file);
    return nullptr;
  }
  return Track(file);
}

int DosCloseFile(FILE* file) {
  if (!file) return -1;
  OpenFiles.erase(file);
  Locks.erase(file);
  if (file == Whole.File) Whole.File = nullptr;
  bool closed = fclose(file) == 0;
  if (file == WriteBufferUser) WriteBufferUser = nullptr;
  return closed ? 0 : -1;
}

int DosCommitFile(FILE* file) {
  if (!file || fflush(file) != 0) return -1;
  return fsync(fileno(file)) == 0 ? 0 : -1;
}

void PcCloseOpenFiles() {
  for (FILE* f : OpenFiles) fclose(f);
  OpenFiles.clear();
  Locks.clear();
  Whole.File = nullptr;
  WriteBufferUser = nullptr;
}

int DosDeleteFile(const char* name) {
  std::string path;
  // A file this process opened or made needs no second check; one gone
  // since may still be there in another spelling.
  if (HostTakeKnownFile(name, &path)) {
    if (unlink(path.c_str()) == 0) return 0;
    if (errno != ENOENT) return -1;
  }
  return HostResolve(name, HostWant::File, &path) && unlink(path.c_str()) == 0 ? 0 : -1;
}

int DosRenameFile(const char* from, const char* to) {
  std::string source, target;
  if (!HostResolve(to, HostWant::NewName, &target)) {
    LastError = DosErrorAccessDenied;
    return -1;
  }
  if (HostTakeKnownFile(from, &source)) {
    if (rename(source.c_str(), target.c_str()) == 0) return 0;
    if (errno != ENOENT) {
      LastError = ErrorOfErrno(errno);
      return -1;
    }
  }
  if (!HostResolve(from, HostWant::File, &source)) {
    LastError = ErrorOfName(from);
    return -1;
  }
  if (rename(source.c_str(), target.c_str()) == 0) return 0;
  LastError = ErrorOfErrno(errno);
  return -1;
}

int DosFileExists(const char* name) {
  std::string path;
  return HostResolve(name, HostWant::File, &path) ? 1 : 0;
}

int DosFileAttributes(const char* name) {
  std::string path;
  if (HostResolve(name, HostWant::Dir, &path)) return DosAttrDirectory;
  return HostResolve(name, HostWant::File, &path) ? DosAttrArchive : -1;
}

// Permission bits for a file whose group may not be the original's: that
// group's bits only as far as everyone had them, so nobody gains access.
mode_t ForAnyGroup(mode_t mode) { return (mode & ~070) | (mode & (mode & 07) << 3); }

// Gives the new file the permission bits of `like`, and its group where
// this user may; one look at the new file tells what it got, and only what
// differs is set.
void TakeAccessOf(int fd, const DosFileStamp& like) {
  mode_t mode = like.Mode & 0777;
  struct stat st;
  bool known = Identify(fd, "", &st);
  if ((!known || st.st_gid != gid_t(like.Group)) && fchown(fd, uid_t(-1), gid_t(like.Group)) != 0)
    mode = ForAnyGroup(mode);
  if (!known || (st.st_mode & 0777) != mode) fchmod(fd, mode);
}

FILE* GiveWriteBuffer(FILE* file) {
  if (!WriteBufferUser && setvbuf(file, WriteBuffer, _IOFBF, sizeof WriteBuffer) == 0) WriteBufferUser = file;
  return file;
}

// A unique file made with the bits `start`; with `like`, it takes like's
// access before the caller writes a byte. An unbuffered stream is for
// writers that hand it large blocks, which a buffer would only copy.
static FILE* CreateUnique(const char* dir, char* name, mode_t start, const DosFileStamp* like,
                          bool unbuffered) {
  std::string folder, path;
  bool found = UniqueFolder(dir, &folder);
  for (int attempt = 0; found && attempt < 100; ++attempt) {
    UniqueName(folder, dir, name, &path);
    int fd = HostCreateFile(path, O_WRONLY, start);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    if (like) TakeAccessOf(fd, *like);
    if (FILE* file = fdopen(fd, "wb")) {
      if (!unbuffered) return Track(GiveWriteBuffer(file));
      setvbuf(file, nullptr, _IONBF, 0);
      return Track(file);
    }
    close(fd);
    unlink(path.c_str());
    break;
  }
  name[0] = 0;
  return nullptr;
}

// With `like`, the file is made with no more access than like's whatever
// group it gets.
FILE* DosCreateUniqueFileLike(const char* dir, char* name, const DosFileStamp* like) {
  return CreateUnique(dir, name, like ? ForAnyGroup(like->Mode & 0777) : 0666, like, true);
}

FILE* DosCreateUniqueFile(const char* dir, char* name) { return CreateUnique(dir, name, 0600, nullptr, false); }

FILE* DosCreateNewFile(const char* name) {
  DosFolderRights rights{};
  std::string path;
  bool shared = DosFolderRightsOf(name, &rights) == 0 && rights.Shared;
  if (!(shared ? HostExactName(name, &path) : HostResolve(name, HostWant::NewName, &path))) {
    LastError = DosErrorAccessDenied;
    return nullptr;
  }
  int fd = HostCreateFile(path, O_WRONLY, 0600);
  if (fd < 0) {
    LastError = errno == EEXIST ? DosErrorFileExists : ErrorOfErrno(errno);
    return nullptr;
  }
  if (FILE* file = fdopen(fd, "wb")) return Track(GiveWriteBuffer(file));
  close(fd);
  unlink(path.c_str());
  return nullptr;
}

// The lock file: made exclusively, or else the regular file already there
// (a lock held now, or one left by a save that was killed), never a link.
// Its name is taken as it is: every saver makes it the same way from the
// true name of the file it saves, so no other spelling needs looking for.
int OpenLock(const std::string& path, bool* existed) {
  int fd = HostCreateFile(path, O_RDWR);
  if (fd >= 0 || errno != EEXIST) return fd;
  *existed = true;
  fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (!Identify(fd, "", &st) || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// A lock file that is not this user's names the user who holds it, looked
// up once a wait (the name service's lookup leaves errno as it was).
void NoteLockHolder(const struct stat& st) {
  if (LockHolderName[0] || st.st_uid == geteuid()) return;
  int error = errno;
  PcUserName(uint32_t(st.st_uid), LockHolderName, sizeof LockHolderName);
  errno = error;
}

// A holder deletes the lock file before it lets go, so a waiter that gets
// the lock checks that its file still carries the name, else starts again.
// A lock file that vanished while it was opened, or one of another user that
// this one cannot open, is waited for like a held lock.
FILE* DosLockFile(const char* name, int waitMs, bool* found) {
  double deadline = Seconds() + waitMs / 1000.0;
  if (found) *found = false;
  LockHolderName[0] = 0;
  for (;;) {
    std::string path;
    if (!HostExactName(name, &path)) return nullptr;
    bool existed = false;
    int fd = OpenLock(path, &existed);
    if (found) *found = *found || existed;
    struct stat st;
    if (fd < 0 && errno == EACCES && lstat(path.c_str(), &st) == 0) NoteLockHolder(st);
    if (fd < 0 && (errno == ENOENT || errno == EACCES) && Seconds() < deadline) {
      PauseBriefly();
      continue;
    }
    if (fd < 0) return nullptr;
    if (existed && fstat(fd, &st) == 0) NoteLockHolder(st);
    int locked = LockUntil(fd, deadline);
    bool known = locked != 0 && Identify(fd, "", &st);
    if (locked == 0 || (locked == 1 && (!known || !SameFile(st, path)))) {
      close(fd);
      if (locked == 0) return nullptr;
      continue;
    }
    if (FILE* file = fdopen(fd, "r+b")) {
      if (known) Locks[file] = st;
      return Track(file);
    }
    close(fd);
    return nullptr;
  }
}

const char* DosLockHolder() { return LockHolderName; }

void DosUnlockFile(FILE* lock, const char* name) {
  if (!lock) return;
  std::string path;
  auto held = Locks.find(lock);
  if (held != Locks.end() && HostExactName(name, &path) && SameFile(held->second, path)) unlink(path.c_str());
  DosCloseFile(lock);
}

int DosTrueName(const char* name, char* out, int size) {
  std::string full;
  if (!name || !HostTrueName(name, &full) || int(full.size()) >= size) return -1;
  memcpy(out, full.c_str(), full.size() + 1);
  return 0;
}

int DosExtendedError() { return LastError; }


int DosStampOfFile(FILE* file, DosFileStamp* out) {
  struct stat st = Whole.Opened;
  if (!file || (file != Whole.File && fstat(fileno(file), &st) != 0)) return -1;
  StampOf(st, out);
  return 0;
}

int DosStampOfName(const char* name, DosFileStamp* out) {
  std::string path;
  struct stat st;
  if (!HostResolve(name, HostWant::File, &path, &st)) {
    LastError = ErrorOfName(name);
    return -1;
  }
  StampOf(st, out);
  return 0;
}

int DosStampOfExactName(const char* name, DosFileStamp* out) {
  std::string path;
  struct stat st;
  if (!HostExactName(name, &path)) {
    LastError = DosErrorPathNotFound;
    return -1;
  }
  bool there = lstat(path.c_str(), &st) == 0;
  if (!there || !S_ISREG(st.st_mode)) {
    LastError = !there && errno == ENOENT ? DosErrorFileNotFound : DosErrorAccessDenied;
    return -1;
  }
  StampOf(st, out);
  return 0;
}

// The copy where links are refused (or the file is another user's): made
// whole under a unique name, then given its name; a name taken meanwhile is
// replaced, as only a program that keeps no lock could have made it.
int CopyAs(const char* from, const std::string& target, const char* dir, const DosFileStamp& like) {
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    LastError = DosErrorFileExists;
    return -1;
  }
  std::string name(strlen(dir) + 13, '\0'), folder;
  FILE* copy = DosCreateUniqueFileLike(dir, &name[0], &like);
  bool made = copy && CopyInto(from, copy) && UniqueFolder(dir, &folder);
  std::string path = folder + "/" + (name.c_str() + strlen(dir));
  if (made && rename(path.c_str(), target.c_str()) == 0) {
    HostNoteMadeFile(target);
    return 0;
  }
  LastError = DosErrorGeneralFailure;
  if (name[0]) DosDeleteFile(name.c_str());
  return -1;
}

// A file replaced by a rename while it is linked has no name left to link
// (ENOENT): the name is looked up again, a few times.
int DosLinkFile(const char* from, const char* to, const char* dir, DosFileStamp* stamp) {
  std::string source, target;
  struct stat st;
  if (!HostExactName(to, &target)) {
    LastError = DosErrorPathNotFound;
    return -1;
  }
  for (int attempt = 0;; ++attempt) {
    if (!HostResolve(from, HostWant::File, &source, &st)) {
      LastError = ErrorOfName(from);
      return -1;
    }
    StampOf(st, stamp);
    // The name is made in one step, for the file and nothing else; only its
    // owner (or the folder's) could replace it afterwards in a sticky folder.
    if (link(source.c_str(), target.c_str()) == 0) {
      HostNoteMadeFile(target);
      return 0;
    }
    if (errno != ENOENT || attempt == 3) break;
  }
  if (errno == EEXIST || errno == ENOENT) {
    LastError = errno == EEXIST ? DosErrorFileExists : DosErrorFileNotFound;
    return -1;
  }
  return CopyAs(from, target, dir, *stamp);
}

void DosDeleteStaleUnique(const char* dir, int seconds, bool readFolder) {
  std::vector<HostFound> found;
  std::string pattern = std::string(dir) + "????????.$$$", folder;
  if (!HostResolve(*dir ? dir : ".", HostWant::Dir, &folder) || StaleSwept.count(folder)) return;
  if (!readFolder && !HostHasListing(folder)) return;
  StaleSwept.insert(folder);
  if (!HostFindFiles(pattern.c_str(), &found, true)) return;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  for (const HostFound& f : found) {
    if (f.Name.find_first_not_of("0123456789ABCDEF") != 8) continue;
    std::string path;
    struct stat st;
    if (!HostResolve((dir + f.Name).c_str(), HostWant::File, &path) || lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_mtim.tv_sec < now.tv_sec - seconds) unlink(path.c_str());
  }
}

// A stream with no file of its own, or a file system that cannot start the
// write-back, leaves the data for the commit.
int DosStartWriteBack(FILE* file) {
  if (!file || fflush(file) != 0) return -1;
  int fd = fileno(file);
  if (fd >= 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return 0;
}
