// Host entry point of quinmox-menu: a menu file as a YAML document on
// standard output (export), a menu file written from one through the
// program's own save (import), and the soundness of a menu file (check).
#include <cstring>
#include <new>
#include <string>
#include "menu/menu_file.h"
#include "menu/menu_yaml.h"
#include "platform/boot.h"
#include "platform/pc.h"
#include "shell/globals.h"
#include "shell/program_info.h"
#include "tui/out_of_memory.h"

namespace {

const char Usage[] =
    "Usage: quinmox-menu export [--show-passwords] FILE.MNU\n"
    "       quinmox-menu import FILE.yaml|- FILE.MNU\n"
    "       quinmox-menu check FILE.MNU\n"
    "export prints the menu file as a YAML document, import writes the menu file\n"
    "from one through the program's save, check says whether run mode reads the\n"
    "menu file whole. See quinmox-menu(1).\n";

constexpr int StatusFault = 1;   // a refused document, an unsound file, a failed save
constexpr int StatusUsage = 2;

int Say(const std::string& line, int status) {
  PcWriteStderrUtf8((line + "\n").c_str());
  return status;
}

int Print(const std::string& text) {
  return PcWriteStdoutUtf8(text.c_str()) == 0 ? 0 : Say("quinmox-menu: cannot write to standard output", StatusFault);
}

int UsageFault(const std::string& why) { return Say("quinmox-menu: " + why + "\n" + Usage, StatusUsage); }

std::string At(const char* file, int line) { return std::string(file) + ":" + std::to_string(line) + ": "; }

bool ReadWhole(const char* path, std::string* text) {
  FILE* file = PcOpenHostFile(path);
  if (!file) return false;
  static char block[1 << 16];
  size_t n = 0;
  while ((n = fread(block, 1, sizeof block, file)) > 0) text->append(block, n);
  bool read = !ferror(file);
  DosCloseFile(file);
  return read;
}

// The menu file read as run mode reads it into DisplaySettings and
// RootMenu; false when it does not open.
bool ReadMenuFileAt(const char* path, MenuFileReading* reading) {
  FILE* file = PcOpenHostFile(path);
  if (!file) return false;
  ReadSettings(file, reading);
  RootMenu = ReadMenu(file, reading);
  DosCloseFile(file);
  return true;
}

// The first thing about a reading that run mode would not show as the file
// stands; empty when there is none.
std::string Unsound(const char* path, const MenuFileReading& reading) {
  const MenuFileNote &damage = reading.Damage, &loss = reading.FirstLoss;
  if (damage.Line) return At(path, damage.Line) + damage.What + " (run mode refuses the file)";
  if (loss.Line) return At(path, loss.Line) + loss.What + " (run mode drops what does not fit)";
  return "";
}

int Check(const char* path) {
  MenuFileReading reading;
  if (!ReadMenuFileAt(path, &reading)) return Say("quinmox-menu: cannot open " + std::string(path), StatusFault);
  std::string problem = Unsound(path, reading);
  return problem.empty() ? 0 : Say(problem, StatusFault);
}

// A damaged file is refused; one with a loss is shown as run mode reads it.
int Export(const char* path, bool clearPasswords) {
  MenuFileReading reading;
  if (!ReadMenuFileAt(path, &reading)) return Say("quinmox-menu: cannot open " + std::string(path), StatusFault);
  std::string problem = Unsound(path, reading);
  if (reading.Damaged) return Say(problem, StatusFault);
  if (!problem.empty()) Say(problem, 0);
  return Print(MenuYamlExport(DisplaySettings, RootMenu, clearPasswords));
}

// The whole document is read and checked before the folder is touched.
int Import(const char* source, const char* target) {
  char dosName[13];
  int mounted = PcMountFolderOf(target, dosName);
  if (mounted == -1) return Say("quinmox-menu: " + std::string(target) + ": no such folder", StatusFault);
  if (mounted < 0)
    return Say("quinmox-menu: " + std::string(target) +
                   ": not a DOS file name (at most 8 characters, a full stop and 3), which the program could not open",
               StatusFault);
  std::string document;
  if (!ReadWhole(source, &document)) return Say("quinmox-menu: cannot read " + std::string(source), StatusFault);
  MenuYamlError error;
  DisplaySettingsRecord settings;
  Menu* root = MenuYamlImport(document, &settings, &error);
  if (!root) {
    std::string where = error.Line ? std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " : " ";
    return Say(std::string(source) + ":" + where + error.Message, StatusFault);
  }
  DisplaySettings = settings;
  RootMenu = root;
  memcpy(MenuFileName, dosName, sizeof MenuFileName);
  if (SaveMenuFile() != 0)
    return Say("quinmox-menu: could not save " + std::string(target) +
                   " (its folder cannot be written, or another save held the lock too long)",
               StatusFault);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemoryAbort);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help") return Print(Usage);
  if (command == "--version") return Print("quinmox-menu " + std::string(QuinmoxVersion) + "\n");
  bool showPasswords = argc > 2 && strcmp(argv[2], "--show-passwords") == 0 && command == "export";
  int first = showPasswords ? 3 : 2;   // the first file argument
  int files = argc - first;
  if (command == "export" && files == 1) return Export(argv[first], showPasswords);
  if (command == "import" && files == 2) return Import(argv[first], argv[first + 1]);
  if (command == "check" && files == 1) return Check(argv[first]);
  if (command.empty()) return UsageFault("a command is needed");
  if (command != "export" && command != "import" && command != "check")
    return UsageFault("unknown command " + command);
  return UsageFault("wrong arguments for " + command);
}
