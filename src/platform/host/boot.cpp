// Boot on the host terminal: drive C: is the folder of the executable as it
// was invoked, the DOS arguments are built, the host environment is copied,
// and the terminal backend takes over the screen.
#include "platform/boot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/ascii.h"
#include "platform/host/host_storage.h"
#include "platform/host/terminal.h"

extern char** environ;

namespace {

TerminalBackend Terminal;
std::vector<std::string> DosArgs;
std::vector<char*> DosArgPointers;

std::string CurrentDir() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool IsProgram(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A bare name was found on PATH, as the shell did; empty entries mean the
// current folder. Falls back to the current folder.
std::string SearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string entries = path ? path : "";
  size_t start = 0;
  for (;;) {
    size_t end = entries.find(':', start);
    std::string dir = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir.push_back('.');
    dir += '/';
    dir += name;
    if (IsProgram(dir)) return dir;
    if (end == std::string::npos) return name;   // not found: the current folder
    start = end + 1;
  }
}

// Absolute form without following links; "." parts and doubled slashes go.
std::string Absolute(const std::string& path) {
  std::string full = path[0] == '/' ? path : CurrentDir() + "/" + path;
  std::string out;
  size_t i = 0;
  while (i < full.size()) {
    size_t end = full.find('/', i);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(i, end - i);
    if (!part.empty() && part != ".") out += "/" + part;
    i = end + 1;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

// The folder that holds the executable as invoked (a link's own folder).
std::string HostProgramFolder(const char* argv0) {
  std::string invoked = argv0 && *argv0 ? argv0 : "quinmox";
  if (invoked.find('/') == std::string::npos) invoked = SearchPath(invoked);
  std::string full = Absolute(invoked);
  size_t slash = full.rfind('/');
  return slash == 0 ? "/" : full.substr(0, slash);
}

// "C:\" and the upper-cased base name with ".EXE".
std::string DosProgramName(const char* argv0) {
  std::string base = argv0 && *argv0 ? argv0 : "quinmox";
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  for (char& c : base) c = UpperAscii(c);
  if (base.size() < 4 || base.compare(base.size() - 4, 4, ".EXE") != 0) base += ".EXE";
  return "C:\\" + base;
}

int PcMountFolderOf(const char* hostPath, char* dosName) {
  std::string full = Absolute(hostPath && *hostPath ? hostPath : ".");
  size_t slash = full.rfind('/');
  std::string folder = slash == 0 ? "/" : full.substr(0, slash), name = full.substr(slash + 1), dos;
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
  if (!DosComponent(name, &dos) || dos.size() != name.size()) return -2;
  PcResetMachine();
  PcMountC(folder.c_str());
  std::memcpy(dosName, dos.c_str(), dos.size() + 1);
  return 0;
}

void PcBootTerminal(int argc, char** argv, int* dosArgc, char*** dosArgv) {
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  std::string folder = HostProgramFolder(argv0);
  std::string name = argv0 && *argv0 ? argv0 : "quinmox";
  if (name.rfind('/') != std::string::npos) name = name.substr(name.rfind('/') + 1);
  PcResetMachine();
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr || equals == *entry) continue;
    PcSetEnv(std::string(*entry, static_cast<size_t>(equals - *entry)).c_str(), equals + 1);
  }
  Terminal.Start(name.c_str());   // its settings come from the environment copied
  PcMountC(folder.c_str());
  PcSetMousePresent(Terminal.MouseCapable());
  PcSetBackend(&Terminal);

  DosArgs.assign(1, DosProgramName(argv0));
  for (int i = 1; i < argc; ++i) DosArgs.push_back(argv[i]);
  DosArgPointers.clear();
  for (std::string& arg : DosArgs) DosArgPointers.push_back(arg.data());
  DosArgPointers.push_back(nullptr);
  *dosArgc = static_cast<int>(DosArgs.size());
  *dosArgv = DosArgPointers.data();
}
