// Test support: temporary program folders, menu files and scripted runs.
#include "program_fixture.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "menu/menu_file.h"
#include "platform/pc/backend.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

// Builds menu trees, writes them as menu files and runs the program on their folder. The writer
// takes its settings from the global DisplaySettings, so WriteMenuFile swaps the given ones in for
// the call and restores the old ones afterwards. A test writes its files, calls BootFolder, queues
// its script items and then calls RunQuinmox.
void WriteMenuFile(const ProgramFolder& folder, const std::string& name, Menu* root,
                   const DisplaySettingsRecord& settings) {
  std::string path = folder.Path() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  DisplaySettingsRecord saved = DisplaySettings;
  DisplaySettings = settings;
  WriteSettings(f);
  WriteMenu(root, f);
  fclose(f);
  DisplaySettings = saved;
  delete root;
}

Menu* NewMenu(const char* name, const char* title, const char* info, const char* password) {
  Menu* m = new Menu(name, info, password, 1, 4);
  m->SetColours(0x3F, 0x3F, 0x3F, 0x0F);
  m->SetTitle(title);
  return m;
}

CommandItem* NewItem(const char* name, const std::vector<std::string>& lines, const char* info,
                     const char* password) {
  CommandItem* item = new CommandItem(name, info, password);
  for (const auto& l : lines) item->AddLine(l.c_str());
  return item;
}

void BootFolder(const ProgramFolder& folder, bool mouse) {
  ScriptReset(folder.Path().c_str());
  ScriptSetMouse(mouse);
}

int RunQuinmox(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"C:\\QUINMOX.EXE"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Resets the program's globals but not the scripted machine, so items queued since BootFolder
  // still apply to this run.
  ResetProgramState();
  return ScriptRun(QuinmoxMain, argv);
}
