// Drive C: as a host folder. Every DOS name goes through DosComponent (valid
// characters, 8.3 truncation) and is looked up entry by entry without regard
// to case, with ".." stopping at the root; the final host path must lie
// inside the mounted folder after symbolic links are followed.
#include "platform/host/host_storage.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include "platform/ascii.h"
#include "platform/pc.h"

namespace {

std::string Root;                   // host folder as mounted
std::string RealRoot;               // the same with links resolved
std::vector<std::string> CurrentDir;  // host names below the root
bool RootMayStall = true;

std::string UpperCase(std::string s) {
  for (char& c : s) c = UpperAscii(c);
  return s;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::vector<std::string>& parts) {
  std::string path = Root;
  for (const auto& p : parts) path += "/" + p;
  return path;
}

// True when the host path, links followed, lies inside the mounted folder.
bool Inside(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  std::string real = buf;
  std::string prefix = RealRoot == "/" ? "/" : RealRoot + "/";
  return real == RealRoot || real.compare(0, prefix.size(), prefix) == 0;
}

// ---- Host names of DOS names -------------------------------------------------
// A name not found in its exact spelling is looked for among the folder's
// entries. The listing last read is kept: it answers again while the
// folder's change time is the same and was already a few seconds old when
// the folder was read (changes within one tick of that clock leave it as it
// was). Each spelling found or chosen (this process's own new names too) is
// kept for the rest of the process and tried before any listing, so a
// station that finds its files under their own names reads no folder.

struct FolderListing {
  std::string Dir;
  dev_t Dev = 0;
  ino_t Ino = 0;
  timespec Changed{};
  bool Trusted = false;   // the change time was old enough to go by
  std::string Names;      // the entries, each ended by a NUL
};
FolderListing Listing;
constexpr int TrustAfterSeconds = 2;

// The host spelling taken for a DOS name in a folder. Listed when a listing
// chose it (or it is this process's new name): it answers for every
// spelling of the name. Otherwise it was found exactly and answers only for
// itself (where a folder ignores case, an exact hit can stand for another
// spelling). Folder when it was a folder then; Ordinary when this process
// opened or made it as an ordinary file, no link, under this very name.
struct Spelling {
  std::string Name;
  bool Listed;
  bool Folder;
  bool Ordinary = false;
};
std::map<std::string, Spelling> Spellings;

std::string SpellingKey(const std::string& dir, const std::string& name) {
  return dir + "/" + UpperCase(name);
}

// The kept spelling that answers for `name`, or nullptr.
const Spelling* KeptSpelling(const std::string& dir, const std::string& name) {
  auto it = Spellings.find(SpellingKey(dir, name));
  if (it == Spellings.end() || !(it->second.Listed || it->second.Name == name)) return nullptr;
  return &it->second;
}

bool ListingHolds(const std::string& dir) {
  struct stat st;
  return Listing.Dir == dir && Listing.Trusted && stat(dir.c_str(), &st) == 0 &&
         st.st_dev == Listing.Dev && st.st_ino == Listing.Ino &&
         st.st_mtim.tv_sec == Listing.Changed.tv_sec && st.st_mtim.tv_nsec == Listing.Changed.tv_nsec;
}

// The folder's entries, read again unless the kept listing still holds (or,
// with anyAge, is of this folder at all). nullptr when it cannot be read.
const std::string* ListingOf(const std::string& dir, bool anyAge) {
  if ((anyAge && Listing.Dir == dir) || ListingHolds(dir)) return &Listing.Names;
  struct stat st;
  DIR* d = stat(dir.c_str(), &st) == 0 ? opendir(dir.c_str()) : nullptr;
  if (!d) return nullptr;
  Listing.Names.clear();
  while (dirent* e = readdir(d)) {
    Listing.Names += e->d_name;
    Listing.Names += '\0';
  }
  closedir(d);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  Listing.Dir = dir;
  Listing.Dev = st.st_dev;
  Listing.Ino = st.st_ino;
  Listing.Changed = st.st_mtim;
  Listing.Trusted = now.tv_sec - st.st_mtim.tv_sec >= TrustAfterSeconds;
  return &Listing.Names;
}

// A lookup that is to give the entry's size and time as they are now (a
// version stamp); the others need only its type and which file it is.
bool FreshLooks = false;

// The lstat (or stat, with follow) of a path. Only its type, identity,
// owner and bits unless FreshLooks: those are taken from what the host
// learnt in looking the name up, where a network file system would
// otherwise ask once more for the attributes the lookup just gave.
bool LookAt(const std::string& path, struct stat* st, bool follow = false) {
  if (FreshLooks) return (follow ? stat(path.c_str(), st) : lstat(path.c_str(), st)) == 0;
  return HostIdentity(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, st);
}

// Whether `name` is the host's own spelling of an entry of dir, told
// without a listing: it is there, and the same name in flipped case is not
// the same entry (a folder that ignores case would answer for it).
bool HostSpelling(const std::string& dir, const std::string& name, struct stat* st) {
  std::string flipped = name;
  for (char& c : flipped) c = c == UpperAscii(c) ? LowerAscii(c) : UpperAscii(c);
  struct stat other;
  if (!LookAt(dir + "/" + name, st)) return false;
  if (flipped == name || !LookAt(dir + "/" + flipped, &other)) return true;
  return other.st_dev != st->st_dev || other.st_ino != st->st_ino;
}

// The entry of dir named `name` in any case, and its lstat: an exact match
// wins, else the smallest host name, so the choice does not depend on
// directory order. With exactFirst an entry of exactly that name is taken
// without a listing; names that are kept or compared (not exactFirst) are
// taken as they are only where the host shows them in that very spelling
// (HostSpelling), else from a listing. A rename's target (anyAge) may take
// a listing of any age: a spelling made since is the same as one made just
// after the rename.
bool FindEntry(const std::string& dir, const std::string& name, bool exactFirst, bool anyAge,
               std::string* hostName, struct stat* st, bool probeName = true) {
  std::string key = SpellingKey(dir, name);
  if (probeName && exactFirst && LookAt(dir + "/" + name, st)) {
    Spellings[key] = {name, false, S_ISDIR(st->st_mode)};
    *hostName = name;
    return true;
  }
  const Spelling* kept = KeptSpelling(dir, name);
  if (kept && (exactFirst || kept->Listed) && LookAt(dir + "/" + kept->Name, st)) {
    *hostName = kept->Name;
    return true;
  }
  if (probeName && !exactFirst && HostSpelling(dir, name, st)) {
    Spellings[key] = {name, true, S_ISDIR(st->st_mode)};
    *hostName = name;
    return true;
  }
  const std::string* names = ListingOf(dir, anyAge);
  if (!names) return false;
  bool found = false;
  for (size_t at = 0; at < names->size(); at += strlen(names->c_str() + at) + 1) {
    const char* entry = names->c_str() + at;
    if (!SameIgnoringCase(entry, name.c_str())) continue;
    if (entry == name) {
      *hostName = entry;
      found = true;
      break;
    }
    if (!found || entry < *hostName) *hostName = entry;
    found = true;
  }
  if (!found || !LookAt(dir + "/" + *hostName, st)) return false;
  Spellings[key] = {*hostName, true, S_ISDIR(st->st_mode)};
  return true;
}

// Splits a DOS path into checked components below the root, "." dropped and
// ".." applied (never above the root). Relative paths start at CurrentDir.
bool ParsePath(const char* dosName, std::vector<std::string>* parts) {
  const char* p = dosName;
  if (p[0] && p[1] == ':') {
    if (UpperAscii(p[0]) != 'C') return false;
    p += 2;
  }
  if (IsSeparator(*p)) parts->clear(); else *parts = CurrentDir;
  while (*p) {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    std::string part(start, p);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    std::string dosPart;
    if (!DosComponent(part, &dosPart)) return false;
    parts->push_back(dosPart);
  }
  return true;
}

// What a lookup found at the end of its path.
struct PathEnd {
  bool Known = true;     // false: a rename's target taken by its kept spelling, unlooked-at
  bool Exists = false;
  bool Link = false;     // the last component is a link
  bool Through = false;  // a link on the way was followed
  struct stat St{};      // the entry's lstat, or what a followed link leads to
};

// Looks the components up on the host, replacing each by its host name, and
// keeps the path inside the folder: an entry that is no link lies where its
// folder does, so only a link is resolved and checked. A new name (allowed
// for NewFile and NewName) is upper-cased; a link as NewName's last
// component is that entry itself, not followed.
bool LookUp(std::vector<std::string>* parts, HostWant want, bool kept, PathEnd* end) {
  bool allowNew = want == HostWant::NewFile || want == HostWant::NewName;
  std::string dir = Root;
  if (parts->empty()) {   // the root, a folder while it is mounted
    end->Exists = true;
    end->St.st_mode = S_IFDIR;
    return true;
  }
  for (size_t i = 0; i < parts->size(); ++i) {
    bool last = i + 1 == parts->size();
    std::string& part = (*parts)[i];
    std::string hostName;
    const Spelling* spelled = KeptSpelling(dir, part);
    if (last && want == HostWant::NewName && spelled && !spelled->Folder) {
      part = spelled->Name;
      end->Known = false;
      return true;
    }
    struct stat st;
    if (!FindEntry(dir, part, !kept, last && want == HostWant::NewName, &hostName, &st)) {
      if (!last || !allowNew) return false;
      part = UpperCase(part);
      Spellings[SpellingKey(dir, part)] = {part, true, false};
      return true;
    }
    part = hostName;
    std::string path = dir + "/" + part;
    bool link = S_ISLNK(st.st_mode);
    if (link && !(last && want == HostWant::NewName)) {
      if (!LookAt(path, &st, true) || !Inside(path)) return false;
      end->Through = true;
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) return false;
      dir = path;
      continue;
    }
    end->Exists = true;
    end->Link = link;
    end->St = st;
  }
  return true;
}

// The pattern as the 11 characters of a DOS directory entry: name and
// extension padded with blanks, '*' filling the rest of its field with '?'.
bool Template(const std::string& text, bool wildcards, char out[11]) {
  std::memset(out, ' ', 11);
  size_t dot = text.find('.');
  std::string name = text.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (ext.find('.') != std::string::npos) return false;
  auto fill = [&](const std::string& field, char* dest, size_t width) {
    for (size_t i = 0; i < field.size() && i < width; ++i) {
      if (wildcards && field[i] == '*') {
        std::memset(dest + i, '?', width - i);
        return;
      }
      dest[i] = UpperAscii(field[i]);
    }
  };
  fill(name, out, 8);
  fill(ext, out + 8, 3);
  return true;
}

bool ValidPattern(const std::string& pattern) {
  if (pattern.empty() || pattern == "." || pattern == "..") return false;
  for (unsigned char c : pattern)
    if (c != '*' && c != '?' && !DosNameChar(c)) return false;
  return true;
}

// A host entry that DOS can see as an ordinary file: an unchanged 8.3 name,
// not hidden, a regular file (through links only inside the mount).
bool VisibleFile(const std::string& dir, const std::string& name, uint32_t* size) {
  std::string dosName;
  if (name[0] == '.' || !DosComponent(name, &dosName) || dosName != name) return false;
  std::string path = dir + "/" + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) && (stat(path.c_str(), &st) != 0 || !Inside(path))) return false;
  if (!S_ISREG(st.st_mode)) return false;
  *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
  return true;
}

}  // namespace

bool DosNameChar(unsigned char c) {
  return c >= 0x20 && c < 0x7F && !std::strchr("\\/:*?<>|\"+=,;[]", c);
}

bool HostIdentity(int fd, const char* path, int flags, struct stat* st) {
  struct statx x;
  if (statx(fd, path, flags | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_GID, &x) != 0)
    return errno == ENOSYS && fstatat(fd, path, st, flags) == 0;
  *st = {};
  st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st->st_ino = x.stx_ino;
  st->st_mode = x.stx_mode;
  st->st_uid = x.stx_uid;
  st->st_gid = x.stx_gid;
  return true;
}

void HostMount(const char* folder) {
  Listing = FolderListing();
  Spellings.clear();
  Root = folder ? folder : "";
  while (Root.size() > 1 && Root.back() == '/') Root.pop_back();
  char buf[PATH_MAX];
  RealRoot = realpath(Root.c_str(), buf) ? buf : Root;
  CurrentDir.clear();
  // Only a disk of this machine (a block device) is known to answer at disk
  // speed; one without (a network's, FUSE, memory) may keep a call waiting.
  struct stat st;
  RootMayStall = !HostIdentity(AT_FDCWD, Root.c_str(), 0, &st) || major(st.st_dev) == 0;
}

bool HostFolderMayStall() { return RootMayStall; }

void HostResetDir() { CurrentDir.clear(); }

bool HostFolderGone() {
  struct stat st;
  if (Root.empty()) return false;
  return stat(Root.c_str(), &st) != 0 ? errno == ENOENT || errno == ENOTDIR : !S_ISDIR(st.st_mode);
}

std::string HostCurrentFolder() { return Join(CurrentDir); }

bool DosComponent(const std::string& in, std::string* out) {
  for (unsigned char c : in)
    if (!DosNameChar(c)) return false;
  size_t dot = in.find('.');
  std::string name = in.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : in.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string::npos) return false;
  *out = name.substr(0, 8);
  if (!ext.empty()) *out += "." + ext.substr(0, 3);
  return true;
}

bool DosPatternMatch(const char* pattern, const std::string& name) {
  char want[11], have[11];
  if (!ValidPattern(pattern) || !Template(pattern, true, want) || !Template(name, false, have))
    return false;
  for (int i = 0; i < 11; ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

namespace {

// HostResolve with what the lookup found at the end of the path.
bool Resolve(const char* dosName, HostWant want, std::string* hostPath, PathEnd* end) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts)) return false;
  if (want != HostWant::Dir && parts.empty()) return false;
  // An existing file is only opened, deleted or renamed by its path here;
  // names that are kept (true names) are the host's own spelling.
  if (!LookUp(&parts, want, want == HostWant::NewFile, end)) return false;
  bool dir = end->Exists && S_ISDIR(end->St.st_mode) && !(want == HostWant::NewName && end->Link);
  bool fits = want == HostWant::Dir    ? dir
              : want == HostWant::File ? end->Exists && S_ISREG(end->St.st_mode)
                                       : !dir;
  if (!fits) return false;
  *hostPath = Join(parts);
  return true;
}

}  // namespace

bool HostResolve(const char* dosName, HostWant want, std::string* hostPath) {
  PathEnd end;
  return Resolve(dosName, want, hostPath, &end);
}

bool HostResolve(const char* dosName, HostWant want, std::string* hostPath, struct stat* st) {
  PathEnd end;
  FreshLooks = true;
  bool resolved = Resolve(dosName, want, hostPath, &end);
  FreshLooks = false;
  if (!resolved || !end.Known) return false;
  *st = end.St;
  return end.Exists;
}

int HostOpenFile(const char* dosName, struct stat* st) {
  std::string path;
  if (!HostExactName(dosName, &path)) return -1;
  size_t slash = path.rfind('/');
  std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
  // The name as it is, never through a link; a link or another spelling
  // takes the whole lookup.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool exact = fd >= 0;
  if (fd < 0 && (errno == ENOENT || errno == ELOOP)) {
    std::string host;
    struct stat entry;
    if (errno == ENOENT && !FindEntry(dir, name, true, false, &host, &entry, false)) {
      errno = ENOENT;   // no spelling of it
      return -1;
    }
    PathEnd end;
    if (!Resolve(dosName, HostWant::File, &path, &end)) {
      errno = EACCES;   // there, but refused
      return -1;
    }
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (end.Link ? 0 : O_NOFOLLOW));
  }
  if (fd < 0) return -1;
  bool stated = fstat(fd, st) == 0;
  if (!stated || !S_ISREG(st->st_mode)) {
    int error = stated && S_ISDIR(st->st_mode) ? EISDIR : errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (exact) Spellings[SpellingKey(dir, name)] = {name, false, false, true};
  return fd;
}

bool HostExactName(const char* dosName, std::string* hostPath) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts) || parts.empty()) return false;
  std::string name = parts.back();
  parts.pop_back();
  PathEnd folder;
  if (!parts.empty() && (!LookUp(&parts, HostWant::Dir, false, &folder) || !S_ISDIR(folder.St.st_mode)))
    return false;
  *hostPath = Join(parts) + "/" + name;
  return true;
}

bool HostTakeKnownFile(const char* dosName, std::string* hostPath) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts) || parts.size() != 1) return false;
  auto it = Spellings.find(SpellingKey(Root, parts[0]));
  if (it == Spellings.end() || !it->second.Ordinary || it->second.Name != parts[0]) return false;
  it->second.Ordinary = false;
  *hostPath = Root + "/" + parts[0];
  return true;
}

bool HostTrueName(const char* dosName, std::string* fullName) {
  std::string path;
  PathEnd end;
  if (!Resolve(dosName, HostWant::NewFile, &path, &end)) return false;
  std::string real = path, prefix = Root == "/" ? "" : Root;
  if (end.Through) {   // only a link can lead elsewhere
    char buf[PATH_MAX];
    size_t slash = path.rfind('/');
    if (!realpath(end.Exists ? path.c_str() : path.substr(0, slash).c_str(), buf)) return false;
    real = buf;
    if (!end.Exists) real += path.substr(slash);
    prefix = RealRoot == "/" ? "" : RealRoot;
  }
  if (real.compare(0, prefix.size() + 1, prefix + "/") != 0) return false;
  std::string out = "C:";
  for (size_t start = prefix.size(); start < real.size();) {
    size_t end = std::min(real.find('/', start + 1), real.size());
    std::string part = real.substr(start + 1, end - start - 1), dosPart;
    if (!DosComponent(part, &dosPart) || dosPart != part) return false;
    out += "\\" + part;
    start = end;
  }
  *fullName = out.size() == 2 ? "C:\\" : out;
  return true;
}

int HostCreateFile(const std::string& hostPath, int access, mode_t mode) {
  int fd = open(hostPath.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) HostNoteMadeFile(hostPath);
  return fd;
}

void HostNoteMadeFile(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return;
  std::string name = hostPath.substr(slash + 1);
  Spellings[SpellingKey(hostPath.substr(0, slash), name)] = {name, true, false, true};
}

int HostChangeDir(const char* dosPath) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosPath || !*dosPath || !ParsePath(dosPath, &parts)) return -1;
  PathEnd end;
  if (!LookUp(&parts, HostWant::Dir, true, &end) || !end.Exists || !S_ISDIR(end.St.st_mode)) return -1;
  CurrentDir = parts;
  return 0;
}

bool HostFindFiles(const char* pattern, std::vector<HostFound>* found, bool anyAge) {
  if (!pattern) return false;
  std::string text = pattern;
  size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  std::string dirPart = cut == std::string::npos ? "" : text.substr(0, cut + 1);
  std::string namePart = cut == std::string::npos ? text : text.substr(cut + 1);
  std::string dir;
  if (!ValidPattern(namePart) || !HostResolve(dirPart.empty() ? "." : dirPart.c_str(), HostWant::Dir, &dir))
    return false;
  const std::string* names = ListingOf(dir, anyAge);
  if (!names) return false;
  std::set<std::string> seen;
  for (size_t at = 0; at < names->size(); at += strlen(names->c_str() + at) + 1) {
    const char* entry = names->c_str() + at;
    uint32_t size = 0;
    std::string upper = UpperCase(entry);
    if (!DosPatternMatch(namePart.c_str(), upper) || !VisibleFile(dir, entry, &size)) continue;
    if (seen.insert(upper).second) found->push_back({upper, size});
  }
  return true;
}

bool HostHasListing(const std::string& dir) { return !dir.empty() && Listing.Dir == dir; }

DosNameKind HostWhatIs(const char* dosName) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts) || parts.empty()) return DosNameKind::Missing;
  std::string last = parts.back();
  parts.pop_back();
  PathEnd folder;
  if (!LookUp(&parts, HostWant::Dir, false, &folder) || !S_ISDIR(folder.St.st_mode)) return DosNameKind::Missing;
  std::string dir = Join(parts), host;
  struct stat st;
  if (lstat((dir + "/" + last).c_str(), &st) != 0 && errno != ENOENT) return DosNameKind::Unreadable;
  if (!FindEntry(dir, last, true, false, &host, &st)) return DosNameKind::Missing;
  std::string path = dir + "/" + host;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? DosNameKind::Missing : DosNameKind::Unreadable;
  if (S_ISLNK(st.st_mode)) {
    if (stat(path.c_str(), &st) != 0)
      return errno == ENOENT || errno == ELOOP ? DosNameKind::OutsideLink : DosNameKind::Unreadable;
    if (!Inside(path)) return DosNameKind::OutsideLink;
  }
  if (S_ISDIR(st.st_mode)) return DosNameKind::Folder;
  return S_ISREG(st.st_mode) ? DosNameKind::File : DosNameKind::Device;
}
