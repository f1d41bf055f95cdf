// Fuzzing the command editor on the scripted PC: random keys (with Ctrl-Break
// and long idle times among them) edit an item's lines without fault, the
// editor closes on the Escapes that end every input, and the item comes back
// with at most 100 lines, each non-empty and within 77 characters unless it
// is a line the item held before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "editor/command_editor.h"
#include "navigator/desktop.h"
#include "platform/pc.h"
#include "support/program_state.h"
#include "support/scripted.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "tui/keyboard.h"

namespace {

std::string Folder;
CommandItem* Item = nullptr;

constexpr int BreakCode = -1, WaitCode = -2;

// Editing keys weighted by repetition; the rest of the byte values type.
const int SpecialKeys[] = {
    KeyUp, KeyUp, KeyDown, KeyDown, KeyDown, KeyLeft, KeyRight, KeyRight, KeyHome, KeyEnd,
    KeyEnter, KeyEnter, KeyBackspace, KeyBackspace, KeyDel, KeyDel, KeyAltI, KeyAltD,
    KeyAltC, KeyAltP, KeyF1, KeyTab, KeyPgUp, KeyPgDn, KeyIns, KeyCtrlDel, KeyF5, KeyAltX,
    KeyEsc, BreakCode, WaitCode, 0xB1, 0xFF, 1,
};

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder, ec);
}

void QueueInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    int key = data[i] < 0x5F ? 0x20 + data[i]
                             : SpecialKeys[(data[i] - 0x5F) % (sizeof SpecialKeys / sizeof(int))];
    if (key == BreakCode)
      ScriptCtrlBreak();
    else if (key == WaitCode)
      ScriptWait(70);   // long enough for the blanker
    else
      ScriptKey(key);
  }
  // Blanker, help screen, editor: one Escape closes each.
  for (int i = 0; i < 4; ++i) ScriptKey(KeyEsc);
}

// The first byte sets how many lines the item holds; among them a line too
// long for the editor's buffers, trailing blanks and an empty line.
std::vector<std::string> StartLines(uint8_t count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count % (MaxLines + 1); ++i) {
    if (i % 7 == 3) lines.push_back(std::string(90, char('a' + i % 26)));
    else if (i % 7 == 5) lines.push_back("echo " + std::to_string(i) + "   ");
    else if (i % 7 == 6) lines.push_back("");
    else lines.push_back("line " + std::to_string(i));
  }
  return lines;
}

int Program(int, char**) {
  ResetProgramState();
  DisplaySettings = DefaultDisplaySettings;
  DosSetBreakHandler(OnBreak);
  LastActivity = DosTime();
  DrawDesktop();
  CommandEditor(Item);
  return 0;
}

bool Acceptable(const char* line, const std::vector<std::string>& start) {
  size_t length = strlen(line);
  for (const std::string& s : start)
    if (s == line) return true;
  return length > 0 && length <= 77 && line[length - 1] != ' ';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qmxfuzzed.XXXXXX";
  Folder = mkdtemp(pattern);
  atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ScriptReset(Folder.c_str());
  std::vector<std::string> start = StartLines(data[0]);
  Item = new CommandItem("Item", "", "");
  for (const std::string& line : start) Item->AddLine(line.c_str());
  QueueInput(data + 1, size - 1);
  // The editor must close on the Escapes at the end, not wait for more.
  if (ScriptRun(Program, {"C:\\QUINMOX.EXE"}) != 0) abort();
  if (Item->LineCount > MaxLines) abort();
  for (int16_t i = 0; i < Item->LineCount; ++i)
    if (!Acceptable(Item->Lines[i], start)) abort();
  delete Item;
  Item = nullptr;
  return 0;
}
