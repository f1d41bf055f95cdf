// The DOS file services on the host: files by DOS name on drive C:, opened,
// made, locked, renamed, linked and deleted as host files, their stamps and
// DOS's error codes for what the host said. Files left open are closed when
// the process ends.
#include <fcntl.h>
#include <signal.h>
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
#include "platform/ascii.h"
#include "platform/pc/backend.h"
#include "platform/host/host_storage.h"

namespace {

std::set<FILE*> OpenFiles;
int LastError = 0;                    // DosExtendedError
int LastErrno = 0;                    // the host's error behind it (0: none given)
std::string LastCause;                // DosErrorCause where the host's error does not tell it
std::map<std::string, double> StaleSwept;   // host folders DosDeleteStaleUnique looked through, and when
constexpr double StaleSweepEvery = 60;      // seconds between its looks through one folder
// A lock file held: the file as it was locked, whether the file system
// shares the lock, and the holder's mark written into it.
struct HeldLock {
  struct stat St;
  bool Known;
  bool Shared;
  char Mark[96];
  uint32_t Stem;   // the names of its unique files: Stem, Stem + 1, ...
  int Made;        // how many it has named
  std::string Path;   // the lock file's host path
};
constexpr int LockFilesNamed = 4;   // the most of a holder's files its successor looks for
std::map<FILE*, HeldLock> Locks;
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
    case EEXIST: return DosErrorFileExists;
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

// Notes a failed file service: the DOS error of the host's, and the host's
// for DosErrorCause.
void Fail(int error) {
  LastError = ErrorOfErrno(error);
  LastErrno = error;
  LastCause.clear();
}

// The same with a DOS error of its own (hostError 0: the host gave none).
void FailAs(int dosError, int hostError = 0) {
  LastError = dosError;
  LastErrno = hostError;
  LastCause.clear();
}

// A name that could not be used for what is at it: what it is, and for a
// name the host could not look at, the host's error.
void FailForKind(DosNameKind kind, int error) {
  FailAs(ErrorOfKind(kind), kind == DosNameKind::Unreadable ? error : kind == DosNameKind::Missing ? ENOENT : 0);
}

// Why a name could not be used, when the host lookup refused it.
int ErrorOfName(const char* name) {
  DosNameKind kind = HostWhatIs(name);
  FailForKind(kind, errno);
  return LastError;
}

// A file that would not open for reading: a name refused says why, a file
// there that would not open, its error.
void FailToOpen(const char* name, int error) {
  DosNameKind kind = error == ENOENT ? DosNameKind::Missing : HostWhatIs(name);
  if (kind == DosNameKind::File) Fail(error);
  else FailForKind(kind, error);
}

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

// The unique name of `word` in the folder: `name` gets the DOS name
// (after `dir`), *path the host path. Only the folder was looked up, never
// the name: it is made exclusively, so no listing of the folder is needed
// to find another spelling of it.
void UniqueName(const std::string& folder, const char* dir, uint32_t word, char* name, std::string* path) {
  sprintf(name, "%s%08X.$$$", dir, unsigned(word));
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
    if (fd < 0) FailToOpen(name, error);
    else if (!file) Fail(error);
    return Track(file);
  }
  HostWant want = mode[0] == 'r' ? HostWant::File : HostWant::NewFile;
  if (!HostResolve(name, want, &path)) {
    ErrorOfName(name);
    return nullptr;
  }
  FILE* file = fopen(path.c_str(), mode);
  if (!file) Fail(errno);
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
    FailAs(DosErrorPathNotFound);
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Fail(errno);
    return -1;
  }
  if (fstat(fd, st) != 0) {
    Fail(errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    close(fd);
    FailAs(DosErrorAccessDenied);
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
  if (fd < 0 && !shared) FailToOpen(name, errno);
  if (fd < 0) return nullptr;
  if (!DosTrusts(rights, uint32_t(st.st_uid))) {
    close(fd);
    FailAs(DosErrorAccessDenied);
    return nullptr;
  }
  // One byte more than the file's size, up to the limit: a regular file
  // reads short only at its end, so one read (one request on a network
  // file system) is enough.
  size_t want = std::min({size_t(limit), sizeof OwnData, size_t(st.st_size) + 1});
  ssize_t got = read(fd, OwnData, want);
  int error = errno;
  close(fd);
  FILE* file = got < 0 ? nullptr : fmemopen(OwnData, size_t(got), "rb");
  if (!file) Fail(got < 0 ? error : errno);
  return Track(file);
}

int DosRenameOwnFile(const char* from, const char* to) {
  DosFolderRights rights{};
  std::string source, target;
  if (DosFolderRightsOf(to, &rights) != 0 || !rights.Shared) return DosRenameFile(from, to);
  if (!HostExactName(to, &target) || !(HostTakeKnownFile(from, &source) || HostResolve(from, HostWant::File, &source))) {
    FailAs(DosErrorPathNotFound);
    return -1;
  }
  if (rename(source.c_str(), target.c_str()) == 0) return 0;
  Fail(errno);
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
  // A write that failed earlier lost data too (its error kept in errno).
  int earlier = ferror(file) ? (errno ? errno : EIO) : 0;
  bool closed = fclose(file) == 0 && !earlier;
  if (!closed) Fail(earlier ? earlier : errno);
  if (file == WriteBufferUser) WriteBufferUser = nullptr;
  return closed ? 0 : -1;
}

// A stream that met a write error says so here, with the host's error of
// that write (nothing has failed since on this flow of control).
int DosCommitFile(FILE* file) {
  if (!file) return -1;
  if (ferror(file) || fflush(file) != 0 || fsync(fileno(file)) != 0) {
    Fail(errno ? errno : EIO);
    return -1;
  }
  return 0;
}

// A file system that cannot flush a folder (refuses fsync of one) has
// nothing more to do.
int DosCommitFolder(const char* dir) {
  std::string folder;
  if (!HostResolve(*dir ? dir : ".", HostWant::Dir, &folder)) {
    ErrorOfName(*dir ? dir : ".");
    return -1;
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && (fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
  if (!ok) Fail(errno);
  if (fd >= 0) close(fd);
  return ok ? 0 : -1;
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
    int error = errno;
    DosNameKind kind = HostWhatIs(to);
    FailAs(DosErrorAccessDenied, kind == DosNameKind::Unreadable ? error : 0);
    if (kind == DosNameKind::Folder) LastCause = "a folder has that name";
    if (kind == DosNameKind::Device) LastCause = "a device has that name";
    return -1;
  }
  if (HostTakeKnownFile(from, &source)) {
    if (rename(source.c_str(), target.c_str()) == 0) return 0;
    if (errno != ENOENT) {
      Fail(errno);
      return -1;
    }
  }
  if (!HostResolve(from, HostWant::File, &source)) {
    ErrorOfName(from);
    return -1;
  }
  if (rename(source.c_str(), target.c_str()) == 0) return 0;
  Fail(errno);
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

namespace {

// The stream over a new file that takes like's access (see
// DosCreateUniqueFileLike); the file is removed when no stream can be had.
FILE* NewFileLike(int fd, const std::string& path, const DosFileStamp* like, bool unbuffered) {
  if (like) TakeAccessOf(fd, *like);
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    int error = errno;
    close(fd);
    unlink(path.c_str());
    Fail(error);
    return nullptr;
  }
  if (!unbuffered) return Track(GiveWriteBuffer(file));
  setvbuf(file, nullptr, _IONBF, 0);
  return Track(file);
}

}  // namespace

// A unique file made with the bits `start`; with `like`, it takes like's
// access before the caller writes a byte. An unbuffered stream is for
// writers that hand it large blocks, which a buffer would only copy. With
// a lock, its first names are the ones the holder's mark announces.
static FILE* CreateUnique(const char* dir, char* name, mode_t start, const DosFileStamp* like,
                          bool unbuffered, FILE* lock = nullptr) {
  std::string folder, path;
  bool found = UniqueFolder(dir, &folder);
  auto held = lock ? Locks.find(lock) : Locks.end();
  for (int attempt = 0; found && attempt < 100; ++attempt) {
    bool announced = held != Locks.end() && held->second.Mark[0] && held->second.Made < LockFilesNamed;
    uint32_t word = announced ? held->second.Stem + uint32_t(held->second.Made++) : RandomWord();
    UniqueName(folder, dir, word, name, &path);
    int fd = HostCreateFile(path, O_WRONLY, start);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      Fail(errno);
      break;
    }
    if (FILE* file = NewFileLike(fd, path, like, unbuffered)) return file;
    break;
  }
  if (!found) ErrorOfName(*dir ? dir : ".");
  name[0] = 0;
  return nullptr;
}

// With `like`, the file is made with no more access than like's whatever
// group it gets.
FILE* DosCreateUniqueFileLike(const char* dir, char* name, const DosFileStamp* like, FILE* lock) {
  return CreateUnique(dir, name, like ? ForAnyGroup(like->Mode & 0777) : 0666, like, true, lock);
}

FILE* DosCreateUniqueFile(const char* dir, char* name) { return CreateUnique(dir, name, 0600, nullptr, false); }

FILE* DosCreateNewFile(const char* name) {
  DosFolderRights rights{};
  std::string path;
  bool shared = DosFolderRightsOf(name, &rights) == 0 && rights.Shared;
  if (!(shared ? HostExactName(name, &path) : HostResolve(name, HostWant::NewName, &path))) {
    FailAs(DosErrorAccessDenied, errno);
    return nullptr;
  }
  int fd = HostCreateFile(path, O_WRONLY, 0600);
  if (fd < 0) {
    if (errno == EEXIST) FailAs(DosErrorFileExists, EEXIST);
    else Fail(errno);
    return nullptr;
  }
  if (FILE* file = fdopen(fd, "wb")) return Track(GiveWriteBuffer(file));
  Fail(errno);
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

namespace {

// The holder's mark in its lock file: its process, user and host, and the
// first name of its unique files, for a waiter that gives up to name, for
// the next holder to clear what it left should it end in the middle, and
// for the holder to see that the lock is still its own. Of fixed width, so
// one write replaces another's; none where it could not be written.
struct Mark {
  long Pid = 0;
  unsigned long Uid = 0;
  unsigned Stem = 0;
  char Host[64] = "";
};

std::string HostName() {
  char name[64] = "";
  gethostname(name, sizeof name - 1);
  for (char* c = name; *c; ++c)
    if (*c == ' ' || *c == '\n') *c = '_';
  return name[0] ? name : "-";
}

bool ReadMark(int fd, Mark* mark) {
  char text[96] = {};
  return pread(fd, text, sizeof text - 1, 0) > 0 &&
         sscanf(text, "%ld %lu %x %63s", &mark->Pid, &mark->Uid, &mark->Stem, mark->Host) == 4;
}

void WriteMark(int fd, HeldLock* held) {
  held->Stem = RandomWord();
  held->Made = 0;
  snprintf(held->Mark, sizeof held->Mark, "%10d %10u %08X %-60.60s\n", int(getpid()), unsigned(geteuid()),
           unsigned(held->Stem), HostName().c_str());
  if (pwrite(fd, held->Mark, strlen(held->Mark), 0) != ssize_t(strlen(held->Mark))) held->Mark[0] = 0;
}

// A lock file taken over from a holder of this host whose process is gone
// (killed in the middle of its job): the unique files its mark announced,
// in the lock file's folder, are deleted. A holder on another host is left
// to the stale-file sweep: its process cannot be asked about.
void ClearAfterDeadHolder(int fd, const std::string& lockPath) {
  Mark mark;
  if (!ReadMark(fd, &mark) || mark.Pid <= 0 || mark.Pid == getpid() || HostName() != mark.Host) return;
  if (kill(pid_t(mark.Pid), 0) == 0 || errno != ESRCH) return;
  std::string folder = lockPath.substr(0, lockPath.rfind('/')), path;
  for (int k = 0; k < LockFilesNamed; ++k) {
    char name[16];
    UniqueName(folder, "", mark.Stem + uint32_t(k), name, &path);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
}

// "locked by alice (pid 1234) for 10 s": who held the lock a wait gave up
// on, as its mark says.
std::string LockHolder(int fd, int waitMs) {
  Mark mark;
  std::string seconds = std::to_string((waitMs + 500) / 1000) + " s";
  if (!ReadMark(fd, &mark)) return "locked by another save for " + seconds;
  char user[64];
  PcUserName(uint32_t(mark.Uid), user, sizeof user);
  return "locked by " + std::string(user) + " (pid " + std::to_string(mark.Pid) + ") for " + seconds;
}

// Whether the folder that holds the host path is gone (deleted, or its
// file system no longer there).
bool FolderGone(const std::string& path) {
  struct stat st;
  std::string dir = path.substr(0, path.rfind('/'));
  return stat(dir.empty() ? "/" : dir.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A lock file that is not this user's names the user who holds it, looked
// up once a wait (the name service's lookup leaves errno as it was).
void NoteLockHolder(const struct stat& st) {
  if (LockHolderName[0] || st.st_uid == geteuid()) return;
  int error = errno;
  PcUserName(uint32_t(st.st_uid), LockHolderName, sizeof LockHolderName);
  errno = error;
}

}  // namespace

// A holder deletes the lock file before it lets go, so a waiter that gets
// the lock checks that its file still carries the name, else starts again.
// A lock file that vanished while it was opened, or one of another user that
// this one cannot open, is waited for like a held lock; a folder that is
// gone is not waited for.
FILE* DosLockFile(const char* name, int waitMs, bool* found) {
  double deadline = Seconds() + waitMs / 1000.0;
  if (found) *found = false;
  LockHolderName[0] = 0;
  for (;;) {
    std::string path;
    if (!HostExactName(name, &path)) {
      ErrorOfName(name);
      return nullptr;
    }
    bool existed = false;
    int fd = OpenLock(path, &existed);
    if (found) *found = *found || existed;
    if (fd < 0 && errno == ENOENT && FolderGone(path)) {
      FailAs(DosErrorPathNotFound, ENOENT);
      return nullptr;
    }
    struct stat st;
    if (fd < 0 && errno == EACCES && lstat(path.c_str(), &st) == 0) NoteLockHolder(st);
    if (fd < 0 && (errno == ENOENT || errno == EACCES) && Seconds() < deadline) {
      PauseBriefly();
      continue;
    }
    if (fd < 0) {
      Fail(errno);
      return nullptr;
    }
    if (existed && fstat(fd, &st) == 0) NoteLockHolder(st);
    int locked = LockUntil(fd, deadline);
    HeldLock held{};
    held.Known = locked != 0 && Identify(fd, "", &held.St);
    held.Shared = locked == 1;
    if (locked == 0) {
      FailAs(DosErrorAccessDenied);
      LastCause = LockHolder(fd, waitMs);
      close(fd);
      return nullptr;
    }
    if (locked == 1 && (!held.Known || !SameFile(held.St, path))) {
      int error = held.Known ? EIO : errno;   // the look at the locked file failed: why
      close(fd);
      if (Seconds() < deadline) continue;
      FailAs(DosErrorGeneralFailure, error);
      if (held.Known) LastCause = "its lock file kept being replaced";
      return nullptr;
    }
    // Only a lock file of a user this folder trusts says which files to delete.
    DosFolderRights rights{};
    if (existed && held.Known && DosFolderRightsOf(name, &rights) == 0 && DosTrusts(rights, uint32_t(held.St.st_uid)))
      ClearAfterDeadHolder(fd, path);
    WriteMark(fd, &held);
    held.Path = path;
    if (FILE* file = fdopen(fd, "r+b")) {
      Locks[file] = held;
      return Track(file);
    }
    Fail(errno);
    if (held.Known && SameFile(held.St, path)) unlink(path.c_str());
    close(fd);
    return nullptr;
  }
}


namespace {

// DosLockStillHeld for the lock file at the host path.
int StillHeld(FILE* lock, const std::string& path) {
  auto held = Locks.find(lock);
  if (held == Locks.end() || !held->second.Shared) return 1;
  const HeldLock& mine = held->second;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  char mark[96] = {};
  struct stat named;
  bool looked = fcntl(fileno(lock), F_OFD_GETLK, &probe) == 0;
  if (!looked || (mine.Mark[0] && pread(fileno(lock), mark, sizeof mark - 1, 0) < 0)) {
    Fail(errno);
    return -1;
  }
  if (!Identify(AT_FDCWD, path.c_str(), &named)) {
    if (errno != ENOENT) {
      Fail(errno);
      return -1;
    }
    return 0;   // gone: another holder finished and deleted it
  }
  bool same = named.st_dev == mine.St.st_dev && named.st_ino == mine.St.st_ino;
  return probe.l_type == F_UNLCK && same && (!mine.Mark[0] || strcmp(mark, mine.Mark) == 0) ? 1 : 0;
}

}  // namespace

int DosLockStillHeld(FILE* lock, const char* name) {
  std::string path;
  if (!HostExactName(name, &path)) {
    ErrorOfName(name);
    return -1;
  }
  return StillHeld(lock, path);
}

const char* DosLockHolder() { return LockHolderName; }

// The lock file is deleted while this program still holds it, when the
// name is still that file (a look or a delete that fails is tried once
// more); what stays is taken over by the next save at once, as no one
// holds it.
void DosUnlockFile(FILE* lock, const char* name) {
  if (!lock) return;
  std::string path;
  auto held = Locks.find(lock);
  struct stat st{};
  bool known = held != Locks.end() && held->second.Known;
  if (known) st = held->second.St;
  else known = Identify(fileno(lock), "", &st);
  for (int attempt = 0; known && attempt < 2 && HostExactName(name, &path); ++attempt) {
    if (attempt > 0) PauseBriefly();
    struct stat named;
    if (!Identify(AT_FDCWD, path.c_str(), &named)) {
      if (errno == ENOENT) break;
      continue;
    }
    if (named.st_dev != st.st_dev || named.st_ino != st.st_ino) break;   // another's by now
    if (unlink(path.c_str()) == 0 || errno == ENOENT) break;
  }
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
    ErrorOfName(name);
    return -1;
  }
  StampOf(st, out);
  return 0;
}

// The host's words for the errors a user can act on, else its own text with
// a small first letter.
const char* DosErrorCause() {
  if (!LastCause.empty()) return LastCause.c_str();
  switch (LastErrno) {
    case 0: return "";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the file system is read-only";
    case EIO: return "input/output error";
    case EACCES: case EPERM: return "permission denied";
    case ENOTCONN: return "the file server cannot be reached";
    case ESTALE: return "stale file handle";
    case ENOENT: return "no such file or folder";
    default: break;
  }
  static char text[80];
  snprintf(text, sizeof text, "%s", strerror(LastErrno));
  text[0] = LowerAscii(text[0]);
  return text;
}

bool DosFolderGone() { return HostFolderGone(); }

bool DosFolderAway() {
  if (LastErrno == ENOTCONN || LastErrno == EIO || LastErrno == ESTALE) return true;
  return (LastError == DosErrorFileNotFound || LastError == DosErrorPathNotFound) && HostFolderGone();
}

int DosStampOfExactName(const char* name, DosFileStamp* out) {
  std::string path;
  struct stat st;
  if (!HostExactName(name, &path)) {
    FailAs(DosErrorPathNotFound, errno);
    return -1;
  }
  bool there = lstat(path.c_str(), &st) == 0;
  if (!there && errno != ENOENT) {
    Fail(errno);
    return -1;
  }
  if (!there || !S_ISREG(st.st_mode)) {
    FailAs(there ? DosErrorAccessDenied : DosErrorFileNotFound, there ? 0 : ENOENT);
    return -1;
  }
  StampOf(st, out);
  return 0;
}

namespace {

// The copy where links are refused (or the file is another user's): made
// whole under a unique name in `dir` (one of the lock's, with a lock), then
// given its name; a name taken meanwhile is replaced, as only a program
// that keeps no lock could have made it.
int CopyAs(const char* from, const std::string& target, const char* dir, FILE* lock, const DosFileStamp& like) {
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    FailAs(DosErrorFileExists);
    return -1;
  }
  std::string name(strlen(dir) + 13, '\0'), path;
  FailAs(DosErrorGeneralFailure);
  FILE* copy = DosCreateUniqueFileLike(dir, &name[0], &like, lock);
  bool made = copy && CopyInto(from, copy) && HostExactName(name.c_str(), &path);
  // A lock that went to another holder meanwhile: its job stops here.
  auto held = lock ? Locks.find(lock) : Locks.end();
  if (made && held != Locks.end() && StillHeld(lock, held->second.Path) != 1) made = false;
  if (made && rename(path.c_str(), target.c_str()) == 0) {
    HostNoteMadeFile(target);
    return 0;
  }
  if (made) Fail(errno);
  if (copy && name[0]) DosDeleteFile(name.c_str());
  return -1;
}

}  // namespace

// A file replaced by a rename while it is linked has no name left to link
// (ENOENT): the name is looked up again, a few times.
int DosLinkFile(const char* from, const char* to, const char* dir, DosFileStamp* stamp, FILE* lock) {
  std::string source, target;
  struct stat st;
  if (!HostExactName(to, &target)) {
    FailAs(DosErrorPathNotFound, errno);
    return -1;
  }
  for (int attempt = 0;; ++attempt) {
    if (!HostResolve(from, HostWant::File, &source, &st)) {
      ErrorOfName(from);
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
    FailAs(errno == EEXIST ? DosErrorFileExists : DosErrorFileNotFound, errno);
    return -1;
  }
  if (errno == EIO || errno == ENOSPC || errno == EDQUOT || errno == EROFS || errno == ENOTCONN || errno == ESTALE) {
    Fail(errno);   // a host that failed, not one that refuses links
    return -1;
  }
  return CopyAs(from, target, dir, lock, *stamp);
}

// Ages are told by the folder's own clock: the time of last change of
// `clock`, a file the caller has just written there, whatever the time of
// day of this host (set ahead, or a network folder's server set behind).
void DosDeleteStaleUnique(const char* dir, int seconds, FILE* clock, bool readFolder) {
  std::vector<HostFound> found;
  std::string pattern = std::string(dir) + "????????.$$$", folder;
  struct stat now;
  if (!clock || fstat(fileno(clock), &now) != 0) return;
  if (!HostResolve(*dir ? dir : ".", HostWant::Dir, &folder)) return;
  auto swept = StaleSwept.find(folder);
  if (swept != StaleSwept.end() && Seconds() - swept->second < StaleSweepEvery) return;
  if (!readFolder && !HostHasListing(folder)) return;
  StaleSwept[folder] = Seconds();
  if (!HostFindFiles(pattern.c_str(), &found, true)) return;
  for (const HostFound& f : found) {
    if (f.Name.find_first_not_of("0123456789ABCDEF") != 8) continue;
    std::string path;
    struct stat st;
    if (!HostResolve((dir + f.Name).c_str(), HostWant::File, &path) || lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_mtim.tv_sec < now.st_mtim.tv_sec - seconds) unlink(path.c_str());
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
