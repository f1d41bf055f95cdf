// Drive C: as a host folder. Every DOS name goes through DosComponent (valid
// characters, 8.3 truncation) and is looked up entry by entry without regard
// to case, with ".." stopping at the root; the final host path must lie
// inside the mounted folder after symbolic links are followed.
#include "platform/host_storage.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include "platform/ascii.h"
#include "platform/pc.h"

namespace {

std::string Root;                   // host folder as mounted
std::string RealRoot;               // the same with links resolved
std::vector<std::string> CurrentDir;  // host names below the root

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

// The host entry of dir named `name` in any case; an exact match wins, else
// the smallest host name, so the choice does not depend on directory order.
// With exactFirst an entry of exactly that name is taken without reading the
// folder. Only a folder that ignores case could answer for another spelling,
// and then the name found is the DOS name's: fine for opening the file, not
// for a name that is kept or compared.
bool FindEntry(const std::string& dir, const std::string& name, bool exactFirst,
               std::string* hostName) {
  struct stat st;
  if (exactFirst && lstat((dir + "/" + name).c_str(), &st) == 0) {
    *hostName = name;
    return true;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (!SameIgnoringCase(e->d_name, name.c_str())) continue;
    std::string entry = e->d_name;
    if (entry == name) {
      *hostName = entry;
      found = true;
      break;
    }
    if (!found || entry < *hostName) *hostName = entry;
    found = true;
  }
  closedir(d);
  return found;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

// Looks the components up on the host, replacing each by its host name. With
// allowNewLast the last one may be missing and is then upper-cased; with
// exactFirst exact names are taken without a folder scan (FindEntry); with
// linkIsEntry a link as the last one is taken as it is, not followed.
bool LookUp(std::vector<std::string>* parts, bool allowNewLast, bool exactFirst = false,
            bool linkIsEntry = false) {
  std::string dir = Root;
  for (size_t i = 0; i < parts->size(); ++i) {
    bool last = i + 1 == parts->size();
    std::string hostName;
    if (FindEntry(dir, (*parts)[i], exactFirst, &hostName)) {
      (*parts)[i] = hostName;
    } else if (last && allowNewLast) {
      (*parts)[i] = UpperCase((*parts)[i]);
      return Inside(dir);
    } else {
      return false;
    }
    std::string parent = dir;
    dir += "/" + (*parts)[i];
    if (!last && !IsDir(dir)) return false;
    // Only a link can lead elsewhere; any other entry lies where its folder
    // does, even one that another program deletes or makes anew meanwhile.
    if (last && allowNewLast && (linkIsEntry || !IsLink(dir))) return Inside(parent);
  }
  return Inside(dir);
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
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Inside(path)) return false;
  *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
  return true;
}

}  // namespace

bool DosNameChar(unsigned char c) {
  return c >= 0x20 && c < 0x7F && !std::strchr("\\/:*?<>|\"+=,;[]", c);
}

void HostMount(const char* folder) {
  Root = folder ? folder : "";
  while (Root.size() > 1 && Root.back() == '/') Root.pop_back();
  char buf[PATH_MAX];
  RealRoot = realpath(Root.c_str(), buf) ? buf : Root;
  CurrentDir.clear();
}

void HostResetDir() { CurrentDir.clear(); }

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

bool HostResolve(const char* dosName, HostWant want, std::string* hostPath) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts)) return false;
  if (want != HostWant::Dir && parts.empty()) return false;
  // An existing file is only opened, deleted or renamed by its path here;
  // names that are kept (the current folder, true names) come from a scan.
  bool newName = want == HostWant::NewName;
  if (!LookUp(&parts, want == HostWant::NewFile || newName, want == HostWant::File, newName))
    return false;
  std::string path = Join(parts);
  bool dir = IsDir(path) && !(newName && IsLink(path));
  if (want == HostWant::Dir ? !dir : (dir || (want == HostWant::File && !IsFile(path))))
    return false;
  *hostPath = path;
  return true;
}

bool HostTrueName(const char* dosName, std::string* fullName) {
  std::string path;
  if (!HostResolve(dosName, HostWant::NewFile, &path)) return false;
  struct stat st;
  bool exists = lstat(path.c_str(), &st) == 0;
  size_t slash = path.rfind('/');
  char buf[PATH_MAX];
  if (!realpath(exists ? path.c_str() : path.substr(0, slash).c_str(), buf)) return false;
  std::string real = buf;
  if (!exists) real += path.substr(slash);
  std::string prefix = RealRoot == "/" ? "" : RealRoot;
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

int HostCreateFile(const std::string& hostPath, int access) {
  return open(hostPath.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int HostChangeDir(const char* dosPath) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosPath || !*dosPath || !ParsePath(dosPath, &parts)) return -1;
  if (!LookUp(&parts, false) || !IsDir(Join(parts))) return -1;
  CurrentDir = parts;
  return 0;
}

bool HostFindFiles(const char* pattern, std::vector<HostFound>* found) {
  if (!pattern) return false;
  std::string text = pattern;
  size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  std::string dirPart = cut == std::string::npos ? "" : text.substr(0, cut + 1);
  std::string namePart = cut == std::string::npos ? text : text.substr(cut + 1);
  std::string dir;
  if (!ValidPattern(namePart) || !HostResolve(dirPart.empty() ? "." : dirPart.c_str(), HostWant::Dir, &dir))
    return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::set<std::string> seen;
  while (dirent* e = readdir(d)) {
    uint32_t size;
    std::string upper = UpperCase(e->d_name);
    if (!VisibleFile(dir, e->d_name, &size) || !DosPatternMatch(namePart.c_str(), upper)) continue;
    if (seen.insert(upper).second) found->push_back({upper, size});
  }
  closedir(d);
  return true;
}

DosNameKind HostWhatIs(const char* dosName) {
  std::vector<std::string> parts;
  if (Root.empty() || !dosName || !ParsePath(dosName, &parts) || parts.empty()) return DosNameKind::Missing;
  std::string last = parts.back();
  parts.pop_back();
  if (!LookUp(&parts, false) || !IsDir(Join(parts))) return DosNameKind::Missing;
  std::string dir = Join(parts), host;
  struct stat st;
  if (lstat((dir + "/" + last).c_str(), &st) != 0 && errno != ENOENT) return DosNameKind::Unreadable;
  if (!FindEntry(dir, last, true, &host)) return DosNameKind::Missing;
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
