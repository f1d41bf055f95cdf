// Benchmarks of the menu file: reading, writing and saving generated trees
// from a few items to 100,000, so the growth with the size shows; also the
// heap bytes a read allocates per byte of file, and the tree as a YAML
// document and back (in process, and through quinmox-menu with its peak
// memory).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <new>
#include <string>
#include "menu/menu_file.h"
#include "menu/menu_tree.h"
#include "menu/menu_yaml.h"
#include "bench_tree.h"
#include "platform/pc.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace fs = std::filesystem;

// Every heap allocation is counted (the nothrow and array forms end here too):
// the bytes asked for, and the blocks held, each as malloc lays it out (its
// usable size and its size word). The replacements pair malloc with free;
// GCC cannot see that once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<size_t> HeapBytes{0};
static std::atomic<long> BlockBytes{0}, PeakBlockBytes{0};
static long BlockSize(void* p) { return long(malloc_usable_size(p) + sizeof(size_t)); }
void* operator new(size_t size) {
  HeapBytes += size;
  if (void* p = malloc(size ? size : 1)) {
    long held = BlockBytes += BlockSize(p);
    if (held > PeakBlockBytes) PeakBlockBytes = held;
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) BlockBytes -= BlockSize(p);
  free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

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

// BENCH.MNU in the folder, saved from a generated tree.
void SaveGeneratedTree(int items) {
  RootMenu = GeneratedTree(items);
  SaveMenuFile();
  delete RootMenu;
  RootMenu = nullptr;
}

const int Sizes[] = {10, 100, 1000, 10000, 100000};

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int n : Sizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Settings and tree from the saved file, through the DOS file services.
// peak_per_file_byte: the most heap the read held at once, malloc's blocks
// whole (the tree, and a stream's buffer if it had one), beside the file's
// size, which the goal allows twice (the reader's block of the file and the
// copy of a small file are static); heap_per_file_byte counts only the bytes
// asked of the heap. Blocks are counted as they are handed out, not from
// malloc's totals, which count the blocks its per-thread cache keeps back
// from the last tree as in use and so miss a small tree's first blocks.
void BM_ReadMenuFile(benchmark::State& state) {
  BenchFolder folder;
  SaveGeneratedTree(int(state.range(0)));
  size_t fileBytes = fs::file_size(folder.Path + "/BENCH.MNU");
  size_t heap = 0, peak = 0;
  for (auto _ : state) {
    size_t before = HeapBytes;
    long held = BlockBytes;
    PeakBlockBytes = held;
    FILE* f = DosOpenFile("BENCH.MNU", "rb");
    MenuFileReading reading;
    ReadSettings(f, &reading);
    Menu* root = ReadMenu(f, &reading);
    peak = size_t(PeakBlockBytes - held);
    DosCloseFile(f);
    heap = HeapBytes - before;
    state.PauseTiming();   // destroying the tree is not part of the read
    if (reading.Damaged) state.SkipWithError("damaged");
    delete root;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * fileBytes));
  state.counters["file_bytes"] = double(fileBytes);
  state.counters["heap_per_file_byte"] = double(heap) / double(fileBytes);
  state.counters["peak_per_file_byte"] = double(peak) / double(fileBytes);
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

// Building the file alone: the writer into /dev/null.
void BM_BuildMenu(benchmark::State& state) {
  Menu* tree = GeneratedTree(int(state.range(0)));
  FILE* f = fopen("/dev/null", "wb");
  for (auto _ : state) {
    WriteSettings(f);
    WriteMenu(tree, f);
  }
  fclose(f);
  delete tree;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildMenu)->Apply(SizeArgs);

// The floor of a save: the same steps on the DOS layer (lock, stale files
// swept, the previous file's second name, a new file written in one piece
// from bytes made beforehand and flushed to disk, two renames), without
// building the file. On FLOOR.MNU beside the menu file, which the save then
// still finds as it left it. In pieces, the bytes go out as the writer's
// blocks do (256 KB, 512 KB, then 1 MB at a time), each but the last started
// on its way to disk, so the flush has as little left as the save's.
void SaveFloor(const std::string& bytes, bool inPieces) {
  char target[130], folder[130], old[146], fresh[146];
  DosTrueName("FLOOR.MNU", target, sizeof target);
  size_t cut = size_t(strrchr(target, '\\') + 1 - target);
  memcpy(folder, target, cut);
  folder[cut] = 0;
  std::string backup = std::string(folder) + "FLOOR.BAK", lockName = std::string(folder) + "FLOOR.$LK";
  snprintf(old, sizeof old, "%sFLOOR.$BK", folder);
  FILE* lock = DosLockFile(lockName.c_str(), 10000);
  DosFileStamp stamp, previous;
  DosDeleteStaleUnique(folder, 900);
  DosLinkFile(target, old, folder, &previous);
  FILE* file = DosCreateUniqueFileLike(folder, fresh, &previous);
  size_t piece = inPieces ? 256 << 10 : bytes.size();
  for (size_t at = 0; at < bytes.size(); at += piece, piece = std::min<size_t>(piece * 2, 1 << 20)) {
    fwrite(bytes.data() + at, 1, std::min(piece, bytes.size() - at), file);
    if (inPieces && at + piece < bytes.size()) DosStartWriteBack(file);
  }
  DosCommitFile(file);
  DosStampOfFile(file, &stamp);
  DosCloseFile(file);
  DosRenameFile(fresh, target);
  DosRenameFile(old, backup.c_str());
  DosUnlockFile(lock, lockName.c_str());
}

// A whole save (F10 until the file is in place): backup name, new file
// flushed to disk, two renames; beside it, in the same loop, its floor, and
// the floor written in pieces (pieces_floor_ms: what the save's overlap of
// its writing with the disk is worth, set apart from the building).
void BM_SaveMenuFile(benchmark::State& state) {
  BenchFolder folder;
  RootMenu = GeneratedTree(int(state.range(0)));
  SaveMenuFile();
  std::ifstream in(folder.Path + "/BENCH.MNU", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(folder.Path + "/FLOOR.MNU", std::ios::binary) << bytes;
  double save = 0, floor = 0, piecesFloor = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (SaveMenuFile() != 0) state.SkipWithError("save failed");
    auto saved = Clock::now();
    state.PauseTiming();
    SaveFloor(bytes, false);
    auto floored = Clock::now();
    SaveFloor(bytes, true);
    piecesFloor += Seconds(Clock::now() - floored);
    floor += Seconds(floored - saved);
    save += Seconds(saved - start);
    state.ResumeTiming();
  }
  delete RootMenu;
  RootMenu = nullptr;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = double(bytes.size());
  state.counters["floor_ms"] = floor * 1e3 / double(state.iterations());
  state.counters["pieces_floor_ms"] = piecesFloor * 1e3 / double(state.iterations());
  state.counters["ratio"] = save / floor;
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

// quinmox-menu itself, as an administrator runs it: export of the saved file
// into a file (range 1 = 0), or import of that document through the full
// save (range 1 = 1). peak_per_document_byte: the process's peak resident
// memory (from wait4) beside the document's size, which the goal allows 4
// times; the peak includes the program and its libraries (peak_mb shows it
// whole). A child's peak starts from what its parent held when it was
// started (Linux counts the memory it shares until exec), so the benchmark
// gives back its free heap and restarts its own peak first.
void ShrinkForChildren() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

int RunCommand(const std::vector<std::string>& words, const std::string& out, rusage* usage) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) wait4(pid, &status, 0, usage);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

void BM_MenuCommand(benchmark::State& state) {
  BenchFolder folder;
  SaveGeneratedTree(int(state.range(0)));
  std::string mnu = folder.Path + "/BENCH.MNU", yaml = folder.Path + "/bench.yaml";
  rusage usage;
  if (RunCommand({QMX_MENU_COMMAND, "export", mnu}, yaml, &usage) != 0) state.SkipWithError("export failed");
  bool import = state.range(1) == 1;
  std::vector<std::string> words = import ? std::vector<std::string>{QMX_MENU_COMMAND, "import", yaml, folder.Path + "/IMPORT.MNU"}
                                          : std::vector<std::string>{QMX_MENU_COMMAND, "export", mnu};
  std::string out = import ? "/dev/null" : folder.Path + "/out.yaml";
  long peak = 0;
  ShrinkForChildren();
  for (auto _ : state) {
    if (RunCommand(words, out, &usage) != 0) state.SkipWithError("quinmox-menu failed");
    peak = std::max(peak, usage.ru_maxrss);
  }
  double document = double(fs::file_size(yaml));
  state.SetLabel(import ? "import" : "export");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["document_bytes"] = document;
  state.counters["peak_mb"] = double(peak) / 1024;
  state.counters["peak_per_document_byte"] = double(peak) * 1024 / document;
}
BENCHMARK(BM_MenuCommand)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
