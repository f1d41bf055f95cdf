// Host entry point of quinmox-menu: a menu file as a YAML document on
// standard output (export), a menu file written from one through the
// program's own save (import), and the soundness of a menu file (check).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "menu/menu_file.h"
#include "menu/menu_trust.h"
#include "menu/menu_window.h"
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

int CannotWrite() { return Say("quinmox-menu: cannot write to standard output", StatusFault); }

int Print(const std::string& text) { return PcWriteStdoutUtf8(text.c_str()) == 0 ? 0 : CannotWrite(); }

bool PrintPiece(const char* piece, size_t, void*) { return PcWriteStdoutUtf8(piece) == 0; }

int UsageFault(const std::string& why) { return Say("quinmox-menu: " + why + "\n" + Usage, StatusUsage); }

std::string At(const char* file, int line) { return std::string(file) + ":" + std::to_string(line) + ": "; }

// Room for the whole of a file that tells its size, so the text is not
// copied as it grows; standard input grows as it comes.
bool ReadWhole(const char* path, std::string* text) {
  FILE* file = PcOpenHostFile(path);
  if (!file) return false;
  if (fseek(file, 0, SEEK_END) == 0) {
    long size = ftell(file);
    if (size > 0) text->reserve(size_t(size));
    rewind(file);
  }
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

// What check reports besides damage and losses, by the file's line: the
// number lines run mode read otherwise than the program writes them, and
// the values the editor cannot set.
const char* CheckedPath;
std::vector<std::pair<int, std::string>> Findings;

// A line's bytes in quotes, as printable ASCII: others as \xNN.
std::string Shown(const char* text, size_t length) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') out += '\\';
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
      continue;
    }
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out + "\"";
}

void NoteLenient(int line, const char* text, size_t length, long long taken) {
  Findings.push_back({line, At(CheckedPath, line) + "the number line " + Shown(text, length) +
                                " is not as the program writes it (run mode reads it as " + std::to_string(taken) + ")"});
}

// A value beyond what the editor sets (export writes it !as-is).
void Beyond(int line, const char* what, long value, long low, long high) {
  if (value >= low && value <= high) return;
  Findings.push_back({line, At(CheckedPath, line) + what + " " + std::to_string(value) +
                                " is beyond what the editor sets (" + std::to_string(low) + " to " +
                                std::to_string(high) + ")"});
}

// A menu record from its first line, as the writer lays it out; the line
// after it.
int WalkMenu(const Menu* menu, int line) {
  Beyond(line + 4, "the menu's column", menu->Column, 1, 77 - WindowWidth(menu));
  Beyond(line + 5, "the menu's row", menu->Row, 4, 20 - menu->Count);
  const int16_t colours[] = {menu->LinesColour, menu->TitleColour, menu->TextColour, menu->BarColour};
  for (int i = 0; i < 4; ++i) Beyond(line + 6 + i, "a colour", colours[i], 0, 255);
  line += 11;
  for (int16_t i = 0; i < menu->Count; ++i) {
    ++line;   // the entry's kind
    if (menu->Kinds[i] == KindMenu)
      line = WalkMenu(static_cast<const Menu*>(menu->Entries[i]), line);
    else
      line += 4 + static_cast<const CommandItem*>(menu->Entries[i])->LineCount;
  }
  return line;
}

// The values of a file read whole, with nothing dropped (else its lines
// would not be where the tree puts them).
void WalkFile() {
  const DisplaySettingsRecord& s = DisplaySettings;
  const int16_t colours[] = {s.DefaultMenuLines, s.DefaultMenuTitle, s.DefaultMenuText,
                             s.DefaultMenuBar,   s.DesktopLines,     s.DesktopText,
                             s.DesktopFill,      s.DesktopInput,     s.HelpColour};
  for (int i = 0; i < 9; ++i) Beyond(3 + i, "a colour", colours[i], 0, 255);
  Beyond(12, "the fill character", s.FillChar, 0, 255);
  Beyond(13, "the blank delay", long(uint32_t(s.BlankDelay)), 0, 2147483647);
  WalkMenu(RootMenu, 14);
}

// Every number read leniently and every value the editor cannot set, in the
// order of the file, then the first damage or loss.
int Check(const char* path) {
  CheckedPath = path;
  MenuFileReading reading;
  WatchLenientNumbers(NoteLenient);
  bool opened = ReadMenuFileAt(path, &reading);
  WatchLenientNumbers(nullptr);
  if (!opened) return Say("quinmox-menu: cannot open " + std::string(path), StatusFault);
  std::string problem = Unsound(path, reading);
  if (problem.empty()) WalkFile();
  std::stable_sort(Findings.begin(), Findings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& finding : Findings) Say(finding.second, StatusFault);
  if (!problem.empty()) Say(problem, StatusFault);
  return problem.empty() && Findings.empty() ? 0 : StatusFault;
}

// A damaged file is refused; one with a loss is shown as run mode reads it.
int Export(const char* path, bool clearPasswords) {
  MenuFileReading reading;
  if (!ReadMenuFileAt(path, &reading)) return Say("quinmox-menu: cannot open " + std::string(path), StatusFault);
  std::string problem = Unsound(path, reading);
  if (reading.Damaged) return Say(problem, StatusFault);
  if (!problem.empty()) Say(problem, 0);
  return MenuYamlWrite(DisplaySettings, RootMenu, clearPasswords, PrintPiece, nullptr) ? 0 : CannotWrite();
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
  int saved = SaveMenuFile();
  if (saved == SaveRefused) return Say("quinmox-menu: not saved: " + std::string(SaveRefusal()), StatusFault);
  if (saved != 0)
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
