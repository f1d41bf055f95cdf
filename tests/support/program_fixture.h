// Test support: a temporary program folder on the host, menu files built from
// a tree, and runs of Quinmox on the scripted PC.
#pragma once
#include <string>
#include <vector>
#include "program_folder.h"
#include "menu/menu_tree.h"
#include "support/program_state.h"
#include "support/scripted.h"
#include "shell/globals.h"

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
// Runs Quinmox with these arguments after C:\QUINMOX.EXE on a fresh program
// state (ResetProgramState). Returns the exit status or ScriptEnded.
int RunQuinmox(const std::vector<std::string>& args = {});
