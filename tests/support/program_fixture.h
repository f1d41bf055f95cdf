// Test support: a temporary program folder on the host, menu files built from
// a tree, and runs of Quinmox on the scripted PC.
#pragma once
#include <string>
#include <vector>
#include "menu/menu_tree.h"
#include "platform/scripted.h"
#include "shell/globals.h"

// A fresh folder under the system's temporary directory, removed at the end.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;   // "" when missing
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;            // host names, sorted

 private:
  std::string path_;
};

// Lines joined, each ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines);

// Writes root and settings as a menu file of this name in the folder, with the
// program's own writer. Takes ownership of root (deleted afterwards).
void WriteMenuFile(const ProgramFolder& folder, const std::string& name, Menu* root,
                   const DisplaySettingsRecord& settings = DefaultDisplaySettings);

// Small tree builders for tests. Menus are placed at column 1, row 4.
Menu* NewMenu(const char* name, const char* title = "", const char* info = "",
              const char* password = "");
CommandItem* NewItem(const char* name, const std::vector<std::string>& lines = {},
                     const char* info = "", const char* password = "");

// Starts the scripted PC on the folder (ScriptReset) with the environment;
// call before queuing script items.
void BootFolder(const ProgramFolder& folder, bool mouse = false);
// Runs Quinmox with these arguments after C:\QUINMOX.EXE (which starts by
// resetting the program state). Returns the exit status or ScriptEnded.
int RunQuinmox(const std::vector<std::string>& args = {});
