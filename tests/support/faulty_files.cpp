// The stand-in file calls of faulty_files.h. Each finds the library's own
// call with dlsym(RTLD_NEXT) and passes its call on unless it is the one
// armed to fail.
#include "faulty_files.h"
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int Kinds = int(FileCall::Count);
bool Recording = false;
int Calls[Kinds];
FileCall ArmedKind = FileCall::Count;
int ArmedN = 0, ArmedError = 0;
char ArmedPath[256];
FileCall RefusedKind = FileCall::Count;
int RefusedError = 0;
char RefusedPath[256];
FileCall SlowKind = FileCall::Count;
double SlowSeconds = 0;
char SlowPath[256];
FileCall ActionKind = FileCall::Count;
void (*Action)(int n) = nullptr;
char ActionPath[256];
int ActionCalls = 0;   // the calls on the action's paths
std::string Sequence;
long ClockAhead = 0;

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT looks past this binary's own definition. Calling the function by name would enter
  // the wrapper again and recurse without end.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Counts the call; true when it is to fail (errno set).
bool Fails(FileCall kind, const char* path = nullptr) {
  if (!Recording) return false;
  if (ArmedPath[0] && kind == ArmedKind && (!path || !strstr(path, ArmedPath))) return false;
  if (RefusedPath[0] && kind == RefusedKind && (!path || !strstr(path, RefusedPath))) return false;
  int n = ++Calls[int(kind)];
  Sequence += "olwycrutkd"[int(kind)];
  if (kind == ActionKind && Action && path && strstr(path, ActionPath)) {
    bool was = Recording;
    Recording = false;   // the action's own calls are not the program's
    Action(++ActionCalls);
    Recording = was;
  }
  if (kind == SlowKind && SlowSeconds > 0 && (!SlowPath[0] || (path && strstr(path, SlowPath)))) {
    timespec pause = {time_t(SlowSeconds), long((SlowSeconds - time_t(SlowSeconds)) * 1e9)};
    nanosleep(&pause, nullptr);
  }
  if (kind == ArmedKind && n == ArmedN) {
    if (ArmedError == 0) _exit(FaultKillStatus);
    errno = ArmedError;
    return true;
  }
  if (kind != RefusedKind) return false;
  errno = RefusedError;
  return true;
}

}  // namespace

const char* FileCallName(FileCall kind) {
  // The names follow the order of FileCall; a new kind needs its name at the same position.
  static const char* const names[] = {"open", "link", "write", "sync", "close",
                                      "rename", "unlink", "stat", "lock", "scan"};
  return kind < FileCall::Count ? names[int(kind)] : "?";
}

void FaultsRecord() {
  FaultsOff();
  Recording = true;
}

void FaultsOff() {
  Recording = false;
  Sequence.clear();
  ClockAhead = 0;
  memset(Calls, 0, sizeof Calls);
  ArmedKind = SlowKind = RefusedKind = ActionKind = FileCall::Count;
  Action = nullptr;
  ArmedPath[0] = SlowPath[0] = RefusedPath[0] = 0;
  SlowSeconds = 0;
}

int FaultCalls(FileCall kind) { return Calls[int(kind)]; }

const std::string& FaultSequence() { return Sequence; }

void FaultClockAhead(long seconds) { ClockAhead = seconds; }

void FaultArm(FileCall kind, int n, int error, const std::string& pathPart) {
  // Restarts the counts only; a delay, refusal or action set earlier stays in force.
  memset(Calls, 0, sizeof Calls);
  Recording = true;
  ArmedKind = kind;
  ArmedN = n;
  ArmedError = error;
  snprintf(ArmedPath, sizeof ArmedPath, "%s", pathPart.c_str());
}

// The action gets its own numbering from 1, while Calls keeps counting from where it was. An empty
// part matches every call that has a path; fwrite, fflush, fsync, fclose, fstat and fcntl pass
// none, so they never trigger the action.
void FaultBeforeEach(FileCall kind, void (*action)(int n), const std::string& pathPart) {
  Recording = true;
  ActionKind = kind;
  Action = action;
  ActionCalls = 0;
  snprintf(ActionPath, sizeof ActionPath, "%s", pathPart.c_str());
}

void FaultRefuse(FileCall kind, int error, const std::string& pathPart) {
  Recording = true;
  RefusedKind = kind;
  RefusedError = error;
  snprintf(RefusedPath, sizeof RefusedPath, "%s", pathPart.c_str());
}

void FaultDelay(FileCall kind, double seconds, const std::string& pathPart) {
  Recording = true;
  SlowKind = kind;
  SlowSeconds = seconds;
  snprintf(SlowPath, sizeof SlowPath, "%s", pathPart.c_str());
}

extern "C" {

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
  va_end(ap);
  if (Fails(FileCall::Open, path)) return -1;
  return Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
  if (Fails(FileCall::Open, path)) return nullptr;
  return Real<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

int link(const char* from, const char* to) {
  // The path part is matched against the new name, as in rename.
  if (Fails(FileCall::Link, to)) return -1;
  return Real<int (*)(const char*, const char*)>("link")(from, to);
}

size_t fwrite(const void* data, size_t size, size_t n, FILE* file) {
  if (Fails(FileCall::Write)) return 0;
  return Real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite")(data, size, n, file);
}

int fflush(FILE* file) {
  // A flush counts as a Write like fwrite, so one fwrite followed by one fflush are writes 1 and
  // 2. Flushing all streams with a null file is passed on uncounted.
  if (file && Fails(FileCall::Write)) return EOF;
  return Real<int (*)(FILE*)>("fflush")(file);
}

int fsync(int fd) {
  if (Fails(FileCall::Sync)) return -1;
  return Real<int (*)(int)>("fsync")(fd);
}

int fclose(FILE* file) {
  if (Fails(FileCall::Close)) {
    // The real fclose may change errno, so the chosen error is kept aside and put back.
    int error = errno;
    Real<int (*)(FILE*)>("fclose")(file);   // the stream is gone all the same
    errno = error;
    return EOF;
  }
  return Real<int (*)(FILE*)>("fclose")(file);
}

int rename(const char* from, const char* to) {
  if (Fails(FileCall::Rename, to)) return -1;
  return Real<int (*)(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
  if (Fails(FileCall::Unlink, path)) return -1;
  return Real<int (*)(const char*)>("unlink")(path);
}

int stat(const char* path, struct stat* out) {
  if (Fails(FileCall::Stat, path)) return -1;
  return Real<int (*)(const char*, struct stat*)>("stat")(path, out);
}

int lstat(const char* path, struct stat* out) {
  if (Fails(FileCall::Stat, path)) return -1;
  return Real<int (*)(const char*, struct stat*)>("lstat")(path, out);
}

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* out) {
  if (Fails(FileCall::Stat, *path ? path : nullptr)) return -1;
  return Real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx")(dirfd, path, flags, mask, out);
}

int fstat(int fd, struct stat* out) {
  if (Fails(FileCall::Stat)) return -1;
  return Real<int (*)(int, struct stat*)>("fstat")(fd, out);
}

int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  // Only the lock requests that do not wait count as Lock; other commands, F_SETLKW among them,
  // pass on uncounted.
  if ((cmd == F_OFD_SETLK || cmd == F_SETLK) && Fails(FileCall::Lock)) return -1;
  return Real<int (*)(int, int, ...)>("fcntl")(fd, cmd, arg);
}

int clock_gettime(clockid_t clock, struct timespec* out) {
  int result = Real<int (*)(clockid_t, struct timespec*)>("clock_gettime")(clock, out);
  if (result == 0 && clock == CLOCK_REALTIME) out->tv_sec += ClockAhead;
  return result;
}

time_t time(time_t* out) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (out) *out = now.tv_sec;
  return now.tv_sec;
}

DIR* opendir(const char* path) {
  if (Fails(FileCall::Scan, path)) return nullptr;
  return Real<DIR* (*)(const char*)>("opendir")(path);
}

}  // extern "C"
