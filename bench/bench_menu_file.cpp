// Benchmarks of the menu file: reading, writing and saving generated trees
// from a few items to 100,000, so the growth with the size shows; also the
// heap bytes a read allocates per byte of file, and the tree as a YAML
// document and back.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <new>
#include <string>
#include "menu/menu_file.h"
#include "menu/menu_tree.h"
#include "menu/menu_yaml.h"
#include "platform/pc.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace fs = std::filesystem;

// Every heap allocation is counted (the nothrow and array forms end here too).
// The replacements pair malloc with free; GCC cannot see that once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<size_t> HeapBytes{0};
void* operator new(size_t size) {
  HeapBytes += size;
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

// A program folder mounted as drive C:, removed at the end.
struct BenchFolder {
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "qmxbenchmenu.XXXXXX").string();
    Path = mkdtemp(pattern.data());
    ScriptReset(Path.c_str());
    DisplaySettings = DefaultDisplaySettings;
    strcpy(MenuFileName, "BENCH.MNU");
    NoteMenuFileNotRead(DosNameKind::Missing);   // a new file here, whatever the last folder held
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
  std::string Path;
};

// A tree of `items` command items, filled level by level: each menu holds up
// to 12 items and 4 submenus, every fourth item has a password.
Menu* GeneratedTree(int items) {
  Menu* root = new Menu("", "", "", 1, 4);
  root->SetTitle("MAIN MENU");
  std::deque<Menu*> open = {root};
  int made = 0;
  while (made < items && !open.empty()) {
    Menu* menu = open.front();
    open.pop_front();
    for (int i = 0; i < 12 && made < items; ++i, ++made) {
      std::string n = std::to_string(made);
      CommandItem* item = new CommandItem(("Program " + n).c_str(), ("Runs program number " + n).c_str(),
                                          made % 4 ? "" : "secret");
      item->AddLine(("CD \\APPS\\P" + n).c_str());
      item->AddLine(("P" + n + ".EXE /X").c_str());
      menu->AddCommand(item);
    }
    for (int i = 0; i < 4 && made < items; ++i) {
      Menu* sub = menu->AddSubmenu(new Menu(("Group " + std::to_string(made)).c_str(), "A group", "", 10, 6));
      sub->SetTitle("GROUP");
      open.push_back(sub);
    }
  }
  return root;
}

const int Sizes[] = {10, 100, 1000, 10000, 100000};

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int n : Sizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

// Settings and tree from the saved file, through the DOS file services.
void BM_ReadMenuFile(benchmark::State& state) {
  BenchFolder folder;
  RootMenu = GeneratedTree(int(state.range(0)));
  SaveMenuFile();
  delete RootMenu;
  RootMenu = nullptr;
  size_t fileBytes = fs::file_size(folder.Path + "/BENCH.MNU");
  size_t heap = 0;
  for (auto _ : state) {
    size_t before = HeapBytes;
    FILE* f = DosOpenFile("BENCH.MNU", "rb");
    ReadSettings(f);
    Menu* root = ReadMenu(f);
    DosCloseFile(f);
    heap = HeapBytes - before;
    state.PauseTiming();   // destroying the tree is not part of the read
    if (MenuFileDamaged()) state.SkipWithError("damaged");
    delete root;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * fileBytes));
  state.counters["file_bytes"] = double(fileBytes);
  state.counters["heap_per_file_byte"] = double(heap) / double(fileBytes);
}
BENCHMARK(BM_ReadMenuFile)->Apply(SizeArgs);

// The writer alone, into a host temporary file.
void BM_WriteMenu(benchmark::State& state) {
  Menu* tree = GeneratedTree(int(state.range(0)));
  FILE* f = tmpfile();
  long bytes = 0;
  for (auto _ : state) {
    rewind(f);
    WriteSettings(f);
    WriteMenu(tree, f);
    fflush(f);
    bytes = ftell(f);
  }
  fclose(f);
  delete tree;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_WriteMenu)->Apply(SizeArgs);

// A whole save: backup copy, new file, both flushed to disk, two renames.
void BM_SaveMenuFile(benchmark::State& state) {
  BenchFolder folder;
  RootMenu = GeneratedTree(int(state.range(0)));
  SaveMenuFile();
  size_t fileBytes = fs::file_size(folder.Path + "/BENCH.MNU");
  for (auto _ : state) {
    if (SaveMenuFile() != 0) state.SkipWithError("save failed");
  }
  delete RootMenu;
  RootMenu = nullptr;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * fileBytes));
  state.counters["file_bytes"] = double(fileBytes);
}
BENCHMARK(BM_SaveMenuFile)->Apply(SizeArgs);

// The tree as a YAML document (quinmox-menu export, after the read).
void BM_ExportMenuYaml(benchmark::State& state) {
  Menu* tree = GeneratedTree(int(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) bytes = MenuYamlExport(DefaultDisplaySettings, tree, false).size();
  delete tree;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  state.counters["document_bytes"] = double(bytes);
}
BENCHMARK(BM_ExportMenuYaml)->Apply(SizeArgs);

// The tree from its YAML document, every field checked (quinmox-menu
// import, before the save); destroying it is not part of the import.
void BM_ImportMenuYaml(benchmark::State& state) {
  Menu* tree = GeneratedTree(int(state.range(0)));
  std::string document = MenuYamlExport(DefaultDisplaySettings, tree, false);
  delete tree;
  for (auto _ : state) {
    MenuYamlError error;
    DisplaySettingsRecord settings;
    Menu* root = MenuYamlImport(document, &settings, &error);
    state.PauseTiming();
    if (!root) state.SkipWithError(error.Message.c_str());
    delete root;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * document.size()));
}
BENCHMARK(BM_ImportMenuYaml)->Apply(SizeArgs);

}  // namespace

BENCHMARK_MAIN();
