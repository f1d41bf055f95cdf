// The editors and the reader of the station soak. An editor saves the menu
// file again and again through the program's own save (the code F10 runs, on
// the DOS services of the scripted PC mounted on the program folder), each
// time a tree of another size whose every entry carries the save's tag. The
// reader reads the menu file and its .BAK again and again with the program's
// own reader and counts the reads that are not one whole save.
//
//   soak_tool init  <folder> <menu> <launch line>      first file and its .BAK
//   soak_tool save  <folder> <menu> <editor> <seconds> <launch line>
//   soak_tool check <folder> <menu> <seconds>
//   soak_tool tag   <folder> <menu>                    the tag of the file's save
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "menu/menu_file.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string LineOf(const std::string& tag, int item, int line) {
  return tag + " " + std::to_string(item) + "." + std::to_string(line);
}

// Entry 0 is the item the stations launch; entries 1.. carry the tag in
// their names and lines, their number in the root's description and each
// one's line count in its own description. Sizes run from 1 to 100 KB.
Menu* TaggedTree(const std::string& tag, const char* launchLine, unsigned seed) {
  Menu* root = new Menu("", "", "", 1, 4);
  root->SetTitle("SOAK");
  root->AddCommand(new CommandItem("Launch", "", ""))->AddLine(launchLine);
  int items = 1 + int(seed % 15);
  for (int i = 1; i <= items; ++i) {
    int lines = 1 + int((seed / 16 + unsigned(i) * 37) % 100);
    CommandItem* item = root->AddCommand(new CommandItem(tag.c_str(), std::to_string(lines).c_str(), ""));
    for (int l = 0; l < lines; ++l) item->AddLine(LineOf(tag, i, l).c_str());
  }
  std::string info = tag + " " + std::to_string(items);
  root->SetStrings("", info.c_str(), "");
  return root;
}

// Whether the tree is one whole tagged save.
bool WholeSave(const Menu* root) {
  char tag[82];
  int items = -1;
  if (!root->Title || strcmp(root->Title, "SOAK") != 0) return false;
  if (sscanf(root->Info, "%81s %d", tag, &items) != 2 || root->Count != items + 1) return false;
  for (int i = 1; i <= items; ++i) {
    if (root->Kinds[i] != KindCommand) return false;
    const CommandItem* item = static_cast<const CommandItem*>(root->Entries[i]);
    if (strcmp(item->Name, tag) != 0 || item->LineCount != atoi(item->Info)) return false;
    for (int l = 0; l < item->LineCount; ++l)
      if (LineOf(tag, i, l) != item->Lines[l]) return false;
  }
  return true;
}

// 1 whole, 0 torn, -1 missing; the save's tag in *tag when whole and asked.
int CheckFile(const std::string& path, std::string* tag = nullptr) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return -1;
  MenuFileReading reading;
  ReadSettings(file, &reading);
  Menu* root = ReadMenu(file, &reading);
  bool whole = root && !reading.Damaged && fgetc(file) == EOF && !ferror(file) && WholeSave(root);
  if (whole && tag) *tag = std::string(root->Info, strcspn(root->Info, " "));
  delete root;
  fclose(file);
  return whole ? 1 : 0;
}

bool Save(const std::string& tag, const char* launchLine, unsigned seed) {
  delete RootMenu;
  RootMenu = TaggedTree(tag, launchLine, seed);
  return SaveMenuFile(true) == 0;   // the editors save over each other's files on purpose
}

int Init(const char* folder, const char* menu, const char* launchLine) {
  ScriptReset(folder);
  snprintf(MenuFileName, sizeof MenuFileName, "%s", menu);
  DisplaySettings = DefaultDisplaySettings;
  return Save("init-1", launchLine, 1) && Save("init-2", launchLine, 2) ? 0 : 1;
}

int Edit(const char* folder, const char* menu, const char* editor, double seconds, const char* launchLine) {
  ScriptReset(folder);
  snprintf(MenuFileName, sizeof MenuFileName, "%s", menu);
  DisplaySettings = DefaultDisplaySettings;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  unsigned seed = unsigned(atoi(editor)) * 7919u;
  long saves = 0, failed = 0;
  std::string last = "-";
  while (Clock::now() < end) {
    std::string tag = std::string("E") + editor + "-" + std::to_string(saves + failed);
    if (Save(tag, launchLine, seed = seed * 1103515245u + 12345u)) {
      ++saves;
      last = tag;
    } else {
      ++failed;
    }
  }
  printf("saves %ld failed %ld last %s\n", saves, failed, last.c_str());
  return failed == 0 ? 0 : 1;
}

int Check(const char* folder, const char* menu, double seconds) {
  std::string base = std::string(folder) + "/" + menu;
  std::string backup = base.substr(0, base.rfind('.')) + ".BAK";
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long reads = 0, torn = 0, missing = 0;
  while (Clock::now() < end) {
    for (const std::string& path : {base, backup}) {
      int result = CheckFile(path);
      ++reads;
      if (result == 0) ++torn;
      if (result < 0) ++missing;
    }
  }
  printf("reads %ld torn %ld missing %ld\n", reads, torn, missing);
  return torn == 0 && missing == 0 ? 0 : 1;
}

// Prints the tag of the menu file's save, "torn" or "missing".
int Tag(const char* folder, const char* menu) {
  std::string tag;
  int result = CheckFile(std::string(folder) + "/" + menu, &tag);
  printf("%s\n", result > 0 ? tag.c_str() : result == 0 ? "torn" : "missing");
  return result > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "init" && argc == 5) return Init(argv[2], argv[3], argv[4]);
  if (mode == "save" && argc == 7) return Edit(argv[2], argv[3], argv[4], atof(argv[5]), argv[6]);
  if (mode == "check" && argc == 5) return Check(argv[2], argv[3], atof(argv[4]));
  if (mode == "tag" && argc == 4) return Tag(argv[2], argv[3]);
  fprintf(stderr, "usage: soak_tool init|save|check ... (see the source)\n");
  return 2;
}
