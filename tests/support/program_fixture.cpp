// Test support: temporary program folders, menu files and scripted runs.
#include "program_fixture.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "menu/menu_file.h"
#include "platform/backend.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() {
  std::string pattern = (fs::temp_directory_path() / "qmxtest.XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  path_ = mkdtemp(buf.data());
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void ProgramFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string ProgramFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ProgramFolder::Exists(const std::string& name) const {
  return fs::exists(path_ + "/" + name);
}

std::vector<std::string> ProgramFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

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
  return ScriptRun(QuinmoxMain, argv);
}
