// Fuzzing the import of a YAML document (any bytes, through both parsers):
// no fault, a refused document leaves drive C: of the scripted PC without a
// file and is told in one line of printable text, and an accepted one,
// written as the menu file, exports and imports back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include "menu/menu_file.h"
#include "menu/menu_yaml.h"
#include "shell/globals.h"
#include "support/scripted.h"

namespace {

std::string Folder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder, ec);
}

std::string Written(const DisplaySettingsRecord& settings, const Menu* root) {
  DisplaySettings = settings;
  FILE* f = tmpfile();
  if (!f || WriteSettings(f) != 0 || WriteMenu(root, f) != 0) abort();
  std::string out(size_t(ftell(f)), '\0');
  rewind(f);
  if (fread(out.data(), 1, out.size(), f) != out.size()) abort();
  fclose(f);
  DisplaySettings = DefaultDisplaySettings;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qmxfuzzyaml.XXXXXX";
  Folder = mkdtemp(pattern);
  atexit(RemoveFolder);
  ScriptReset(Folder.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MenuYamlError error;
  DisplaySettingsRecord settings;
  std::unique_ptr<Menu> root(MenuYamlImport(std::string(reinterpret_cast<const char*>(data), size), &settings, &error));
  if (!std::filesystem::is_empty(Folder)) abort();
  if (!root) {
    if (error.Message.empty()) abort();
    for (unsigned char c : error.Message) {
      if (c < 0x20 || c == 0x7F) abort();
    }
    return 0;
  }
  std::string bytes = Written(settings, root.get());
  DisplaySettingsRecord again;
  std::unique_ptr<Menu> back(MenuYamlImport(MenuYamlExport(settings, root.get(), false), &again, &error));
  if (!back || Written(again, back.get()) != bytes) abort();
  return 0;
}
