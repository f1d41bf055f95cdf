// What the program remembers of a terminal from one run to the next: that
// it does not answer a status request, so that later runs never ask it and
// never wait for it. One empty file per terminal (its device and the login
// session on it) in a folder of the user's own: $XDG_RUNTIME_DIR/quinmox,
// else /tmp/quinmox-<uid>. A folder that is not the user's alone is not
// used: the program then asks every time.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/terminal.h"

namespace {

std::string FolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/quinmox";
  return "/tmp/quinmox-" + std::to_string(getuid());
}

// The folder, opened without following a link; -1 when it is missing or
// someone else's or open to others.
int OpenFolder(bool create) {
  std::string path = FolderPath();
  if (create) mkdir(path.c_str(), 0700);
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

const char kPrefix[] = "silent-";

// silent-<device>-<session>: a new login on the same device is another terminal.
std::string Name() {
  struct stat info;
  if (fstat(TtyFd(), &info) != 0) return "";
  char name[64];
  std::snprintf(name, sizeof name, "%s%llx-%ld", kPrefix,
                static_cast<unsigned long long>(info.st_rdev), static_cast<long>(getsid(0)));
  return name;
}

// Notes of sessions that have ended go, so the folder holds only live ones.
void ForgetEndedSessions(int folder) {
  int copy = dup(folder);
  DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
  if (dir == nullptr) {
    if (copy >= 0) close(copy);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, kPrefix, sizeof kPrefix - 1) != 0) continue;
    const char* dash = std::strrchr(entry->d_name, '-');
    long session = std::strtol(dash + 1, nullptr, 10);
    if (session > 0 && kill(static_cast<pid_t>(session), 0) != 0 && errno == ESRCH)
      unlinkat(folder, entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

bool TtyKnownSilent() {
  int folder = OpenFolder(false);
  if (folder < 0) return false;
  std::string name = Name();
  bool known = !name.empty() && faccessat(folder, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  close(folder);
  return known;
}

void TtyRememberSilent() {
  int folder = OpenFolder(true);
  if (folder < 0) return;
  ForgetEndedSessions(folder);
  std::string name = Name();
  int fd = name.empty() ? -1
         : openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  close(folder);
}
