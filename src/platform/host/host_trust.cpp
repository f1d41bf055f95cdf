// Whom a folder shared by several users trusts: the rights of a DOS name's
// folder, the owner of a name's entry, and user names for messages.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "platform/host/host_storage.h"
#include "platform/pc.h"

int DosFolderRightsOf(const char* name, DosFolderRights* out) {
  std::string path;
  struct stat st;
  if (!HostExactName(name, &path)) return -1;
  std::string dir = path.substr(0, path.rfind('/'));
  // Its owner and bits as the host knows them already (no request on a
  // network file system that has looked the folder up).
  if (!HostIdentity(AT_FDCWD, dir.empty() ? "/" : dir.c_str(), 0, &st)) return -1;
  out->Shared = (st.st_mode & 022) != 0;
  out->Sticky = (st.st_mode & S_ISVTX) != 0;
  out->Owner = uint32_t(st.st_uid);
  return 0;
}

bool DosTrusts(const DosFolderRights& folder, uint32_t owner) {
  return !folder.Shared || owner == 0 || owner == folder.Owner || owner == uint32_t(geteuid());
}

bool DosMayReplace(const DosFolderRights& folder, uint32_t owner) {
  uint32_t me = uint32_t(geteuid());
  return !folder.Sticky || me == 0 || owner == me || folder.Owner == me;
}

int DosOwnerOfEntry(const char* name, uint32_t* owner) {
  std::string path;
  struct stat st;
  if (!HostResolve(name, HostWant::NewName, &path) || !HostIdentity(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &st))
    return -1;
  *owner = uint32_t(st.st_uid);
  return 0;
}

void PcUserName(uint32_t uid, char* out, int size) {
  struct passwd entry, *found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) != 0 || !found)
    snprintf(out, size_t(size), "user %u", unsigned(uid));
  else
    snprintf(out, size_t(size), "%s", found->pw_name);
  for (char* p = out; *p; ++p)
    if ((unsigned char)*p < 0x20 || *p == 0x7F) *p = '?';
}
