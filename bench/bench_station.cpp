// Benchmarks of the built program in a pseudo-terminal: CPU time of an idle
// station, time to the first frame, key-to-frame latency, bytes per frame,
// memory and CPU under a flood of input (QMX_FLOOD_MB, 100 by default), and
// the station round trip through the real start script, against a static
// stand-in, in a folder of 50,000 other station files and on a big menu;
// stations launching together against stand-ins; and the run-mode start at
// big menus beside a floor that reads the file and counts its lines.
// Usage: bench_station [--quinmox=PATH] [benchmark flags]; without a path the
// program is taken from the build tree (../quinmox beside this binary). The
// Time column is the measured figure (manual time); CPU is this harness's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "bench_program.h"
#include "bench_tree.h"
#include "menu/menu_file.h"
#include "menu/menu_tree.h"
#include "shell/globals.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string QuinmoxPath;
std::string OneBytePath;   // the bare process, beside this binary
std::string StandInPath;   // the static stand-in for quinmox, beside it too
std::string LineCountPath; // the floor of a start at a big menu, beside it too

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The items of the station's root menu (and of dialog's menu).
const char* const ItemNames[] = {"Editor", "Spreadsheet", "Database", "Mail",
                                 "Games", "Backup", "Utilities", "Network"};

// A program folder with a link to the program, the start script and a
// station menu file whose items run `command`; with `others`, that many
// files of other stations beside them; with `items`, the menu is the
// generated tree of that many items, its first running `command`.
class StationFolder {
 public:
  explicit StationFolder(const std::string& command = "echo bench", int others = 0,
                         const std::string& program = QuinmoxPath, int items = 0)
      : command_(command), items_(items) {
    std::string pattern = (fs::temp_directory_path() / "qmxbench.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    path_ = mkdtemp(buf.data());
    fs::create_symlink(fs::absolute(program), path_ + "/quinmox");
    std::error_code ec;
    fs::copy_file(QMX_SOURCE_DIR "/station/menu.sh", path_ + "/menu.sh", ec);
    WriteMenu();
    for (int i = 0; i < others; ++i) {
      char name[24];
      snprintf(name, sizeof name, "/S%06d.%s", i / 2, i % 2 ? "BAT" : "MNU");
      if (FILE* f = fopen((path_ + name).c_str(), "wb")) fclose(f);
    }
  }
  ~StationFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  void WriteMenu() {
    Menu* root = items_ ? GeneratedTree(items_) : EightItems();
    if (items_) {   // its first item, without the password the tree gives it
      CommandItem* first = static_cast<CommandItem*>(root->Entries[0]);
      const char* line = command_.c_str();
      first->SetLines(&line, 1);
      first->SetStrings(first->Name, first->Info, "");
    }
    FILE* f = fopen((path_ + "/LOCAL.MNU").c_str(), "wb");
    DisplaySettingsRecord saved = DisplaySettings;
    DisplaySettings = DefaultDisplaySettings;
    WriteMenuFile(root, f);
    DisplaySettings = saved;
    fclose(f);
    delete root;
  }

  Menu* EightItems() {
    Menu* root = new Menu("", "", "", 10, 5);
    root->SetColours(0x3F, 0x3F, 0x3F, 0x0F);
    root->SetTitle("MAIN MENU");
    for (const char* name : ItemNames) {
      std::string info = std::string("Runs the ") + name + " program of this station";
      CommandItem* item = new CommandItem(name, info.c_str(), "");
      item->AddLine(command_.c_str());
      root->AddCommand(item);
    }
    return root;
  }

  std::string command_;
  int items_;
  std::string path_;
};

// Output read from the terminal up to a pause: bytes and the time of the last.
struct Burst {
  std::string Bytes;
  Clock::time_point Last;
};

// A program on a pseudo-terminal of 80x25, started in a folder (argv[0] is
// looked up on PATH when it holds no slash).
class PtyProcess {
 public:
  PtyProcess(const std::string& folder, const std::vector<std::string>& argv) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Started = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("QUINMOX");
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
        Drain(10);
      }
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return pid_ > 0 && fd_ >= 0; }

  // Reads until quietMs pass without output (or maxMs in all). The first
  // read waits up to maxMs for output to begin.
  Burst Read(int quietMs, int maxMs) {
    Burst b;
    b.Last = Clock::now();
    Clock::time_point end = b.Last + std::chrono::milliseconds(maxMs);
    bool started = false;
    for (;;) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) break;
      int wait = started ? std::min(quietMs, left) : left;
      size_t n = ReadSome(wait, &b.Bytes);
      if (n == 0) {
        if (started) break;
        continue;
      }
      started = true;
      b.Last = Clock::now();
    }
    return b;
  }

  // Reads until the text appears in the output, then to the next pause.
  Burst ReadUntil(const std::string& text, int quietMs, int maxMs) {
    Burst b;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxMs);
    while (b.Bytes.find(text) == std::string::npos && Clock::now() < end) {
      if (ReadSome(50, &b.Bytes) > 0) b.Last = Clock::now();
    }
    Burst rest = Read(quietMs, quietMs);
    if (!rest.Bytes.empty()) {
      b.Bytes += rest.Bytes;
      b.Last = rest.Last;
    }
    return b;
  }

  // Reads until the text appears; the frame that holds it ends with the
  // last piece that follows the one before within a few milliseconds, so a
  // clock tick or other output after the frame is not counted in it.
  Burst ReadFrame(const std::string& text, int maxMs) {
    Burst b;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxMs);
    while (b.Bytes.find(text) == std::string::npos && Clock::now() < end) {
      if (ReadSome(50, &b.Bytes) > 0) b.Last = Clock::now();
    }
    while (ReadSome(FrameGapMs, &b.Bytes) > 0) b.Last = Clock::now();
    return b;
  }

  void Drain(int ms) {
    std::string sink;
    ReadSome(ms, &sink);
  }

  void Send(const std::string& bytes) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    (void)n;
  }

  // CPU time the program has used so far, in seconds.
  double CpuSeconds() const {
    std::string base = "/proc/" + std::to_string(pid_);
    if (FILE* f = fopen((base + "/schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      int got = fscanf(f, "%llu", &ns);
      fclose(f);
      if (got == 1) return ns / 1e9;
    }
    FILE* f = fopen((base + "/stat").c_str(), "r");
    if (!f) return 0;
    char line[1024] = {};
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = 0;
    const char* p = strrchr(line, ')');   // the name may hold blanks
    unsigned long utime = 0, stime = 0;
    if (p) sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
  }

  // A figure of the program's /proc status in KB: VmRSS now, VmHWM the peak.
  long MemoryKb(const char* field) const {
    FILE* f = fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    size_t n = strlen(field);
    while (fgets(line, sizeof line, f)) {
      if (strncmp(line, field, n) == 0 && line[n] == ':') kb = strtol(line + n + 1, nullptr, 10);
    }
    fclose(f);
    return kb;
  }

  // Writes `unit` over and over, `total` bytes in all, as fast as the
  // terminal takes them, while reading (and answering) what the program sends.
  void Flood(const std::string& unit, size_t total) {
    std::string chunk;
    while (chunk.size() < 65536) chunk += unit;
    int flags = fcntl(fd_, F_GETFL);
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    std::string sink;
    size_t pos = 0;
    for (size_t sent = 0; sent < total;) {
      struct pollfd p = {fd_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (p.revents & POLLIN) {
        ReadSome(0, &sink);
        sink.clear();
      }
      if (!(p.revents & POLLOUT)) continue;
      ssize_t n = write(fd_, chunk.data() + pos, std::min(chunk.size() - pos, total - sent));
      if (n <= 0) continue;
      sent += static_cast<size_t>(n);
      pos = (pos + static_cast<size_t>(n)) % chunk.size();
    }
    fcntl(fd_, F_SETFL, flags);
  }

  // Seconds until the program is idle (a 50 ms stretch costing under 0.5 ms
  // of CPU), reading its output meanwhile; maxS when it never is.
  double SecondsUntilIdle(double maxS) {
    Clock::time_point start = Clock::now();
    while (Seconds(start, Clock::now()) < maxS) {
      Clock::time_point from = Clock::now();
      double cpu = CpuSeconds();
      while (Seconds(from, Clock::now()) < 0.05) Drain(10);
      if (CpuSeconds() - cpu < 0.0005) return Seconds(start, from);
    }
    return maxS;
  }

  bool Alive() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  int Fd() const { return fd_; }
  // What the terminal has now, without waiting (answering its queries).
  void TakeOutput(std::string* out) { ReadSome(0, out); }

  Clock::time_point Started;

 private:
  // One poll and read; answers the terminal queries a real terminal would.
  size_t ReadSome(int waitMs, std::string* out) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return 0;
    char buf[65536];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return 0;
    std::string chunk(buf, static_cast<size_t>(n));
    Answer(chunk);
    out->append(chunk);
    return static_cast<size_t>(n);
  }

  void Answer(const std::string& chunk) {
    if (chunk.find("\x1b[5n") != std::string::npos) Send("\x1b[0n");
    if (chunk.find("\x1b[6n") != std::string::npos) Send("\x1b[1;1R");
    if (chunk.find("\x1b[c") != std::string::npos || chunk.find("\x1b[0c") != std::string::npos) {
      Send("\x1b[?62;22c");
    }
  }

  static constexpr int FrameGapMs = 3;
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Quinmox in run mode in the station folder, started as the start script
// starts it.
class Station : public PtyProcess {
 public:
  explicit Station(const StationFolder& folder) : PtyProcess(folder.Path(), {"./quinmox", "-NOEDIT"}) {}
};

const char TitleText[] = "Quinmox Version 2.00 by ZELB";
const char LastEntry[] = "Network";

// Start to the first complete frame (title bar and menu drawn).
void BM_StartToFirstFrame(benchmark::State& state) {
  StationFolder folder;
  double bytes = 0;
  for (auto _ : state) {
    Station station(folder);
    if (!station.Ok()) {
      state.SkipWithError("could not start the program in a pseudo-terminal");
      return;
    }
    Burst b = station.ReadFrame(LastEntry, 5000);
    if (b.Bytes.find(TitleText) == std::string::npos) {
      state.SkipWithError("no frame with the title bar arrived");
      return;
    }
    state.SetIterationTime(Seconds(station.Started, b.Last));
    bytes += static_cast<double>(b.Bytes.size());
  }
  state.counters["first_frame_bytes"] = bytes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A key (Down) to the finished frame that moves the highlight bar. Each move
// is made just after a clock tick so the next tick does not fall into it.
void BM_KeyToFrame(benchmark::State& state) {
  StationFolder folder;
  Station station(folder);
  if (!station.Ok()) {
    state.SkipWithError("could not start the program in a pseudo-terminal");
    return;
  }
  station.ReadUntil(LastEntry, 100, 5000);
  double bytes = 0;
  for (auto _ : state) {
    station.Read(50, 1500);   // the next clock tick
    station.Drain(50);
    Clock::time_point sent = Clock::now();
    station.Send("\x1b[B");
    Burst b = station.Read(100, 800);
    state.SetIterationTime(b.Bytes.empty() ? 0.8 : Seconds(sent, b.Last));
    bytes += static_cast<double>(b.Bytes.size());
  }
  state.counters["move_bytes"] = bytes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeyToFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time of a station idle at its menu for 10 seconds with the clock running.
void BM_IdleCpu10s(benchmark::State& state) {
  StationFolder folder;
  for (auto _ : state) {
    Station station(folder);
    if (!station.Ok()) {
      state.SkipWithError("could not start the program in a pseudo-terminal");
      return;
    }
    station.ReadUntil(LastEntry, 100, 5000);
    double cpu0 = station.CpuSeconds();
    Clock::time_point t0 = Clock::now();
    std::string out;
    size_t sent = 0;
    while (Seconds(t0, Clock::now()) < 10.0) {
      Burst b = station.Read(50, 200);
      sent += b.Bytes.size();
    }
    double cpu = station.CpuSeconds() - cpu0;
    double wall = Seconds(t0, Clock::now());
    state.SetIterationTime(cpu);
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.counters["idle_bytes"] = static_cast<double>(sent);
  }
}
BENCHMARK(BM_IdleCpu10s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A flood of input through the terminal: the time it takes the program to
// take it all (Time), its CPU meanwhile, its memory before and at the peak,
// how long until it is idle after the last byte, and its CPU in the second
// after that.
void BM_Flood(benchmark::State& state, const char* unit) {
  const char* mb = getenv("QMX_FLOOD_MB");
  size_t total = static_cast<size_t>(mb ? atof(mb) * 1e6 : 100e6);
  StationFolder folder;
  for (auto _ : state) {
    Station station(folder);
    if (!station.Ok()) {
      state.SkipWithError("could not start the program in a pseudo-terminal");
      return;
    }
    station.ReadUntil(LastEntry, 100, 5000);
    long before = station.MemoryKb("VmRSS");
    double cpu0 = station.CpuSeconds();
    Clock::time_point t0 = Clock::now();
    station.Flood(unit, total);
    double wall = Seconds(t0, Clock::now());
    double cpu = station.CpuSeconds() - cpu0;
    double idle = station.SecondsUntilIdle(30);
    double cpu1 = station.CpuSeconds();
    station.Read(1000, 1000);
    state.SetIterationTime(wall);
    state.counters["MB_per_s"] = total / 1e6 / wall;
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_peak_kb"] = static_cast<double>(station.MemoryKb("VmHWM"));
    state.counters["idle_after_ms"] = idle * 1000;
    state.counters["cpu_next_1s_ms"] = (station.CpuSeconds() - cpu1) * 1000;
    state.counters["alive"] = station.Alive() ? 1 : 0;
  }
}
// Clicks on the desktop beside the menu (press and release), Ctrl-C, clicks
// mixed with keys and out-of-range sequences, and Down keys.
BENCHMARK_CAPTURE(BM_Flood, mouse_clicks, "\x1b[<0;70;20M\x1b[<0;70;20m")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flood, breaks, "\x03")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flood, mixed, "\x1b[<0;70;20M\x1b[<0;70;20m\x1b[B\x1b[A\x1b[999999999999~")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flood, down_keys, "\x1b[B")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The time from the start of a program to the end of the burst that holds
// the text: its first complete frame.
// -1 when the text never came.
double StartToText(PtyProcess* process, const std::string& text) {
  Burst b = process->ReadFrame(text, 5000);
  if (b.Bytes.find(text) == std::string::npos) return -1;
  return Seconds(process->Started, b.Last);
}

bool AllCame(const std::vector<double>& times) {
  return std::all_of(times.begin(), times.end(), [](double t) { return t >= 0; });
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool OnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string entries = path ? path : "";
  for (size_t start = 0; start <= entries.size();) {
    size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    if (access((entries.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Start to the first complete frame of Quinmox, of dialog --menu with the
// same eight items, and of a bare process that writes one byte, side by side:
// each round starts the three in turn, and the medians are compared. The
// figure is Quinmox's start beyond the bare process as a share of dialog's.
void BM_StartAgainstDialog(benchmark::State& state) {
  if (!OnPath("dialog")) {
    state.SkipWithError("dialog is not installed (apt-get install dialog)");
    return;
  }
  StationFolder folder;
  std::vector<std::string> dialog = {"dialog", "--no-items", "--title", "MAIN MENU", "--menu", "", "16", "40", "8"};
  for (const char* name : ItemNames) dialog.push_back(name);
  std::vector<double> bare, quinmox, other;
  for (auto _ : state) {
    for (int round = 0; round < int(state.range(0)); ++round) {
      PtyProcess one(folder.Path(), {OneBytePath});
      bare.push_back(StartToText(&one, "x"));
      Station station(folder);
      quinmox.push_back(StartToText(&station, LastEntry));
      PtyProcess menu(folder.Path(), dialog);
      other.push_back(StartToText(&menu, LastEntry + 1));   // its first letter has a colour of its own
    }
  }
  if (!AllCame(bare) || !AllCame(quinmox) || !AllCame(other)) {
    state.SkipWithError("a program did not draw its first frame");
    return;
  }
  double b = Median(bare), q = Median(quinmox), d = Median(other);
  state.SetIterationTime(q);
  state.counters["bare_ms"] = b * 1000;
  state.counters["quinmox_ms"] = q * 1000;
  state.counters["dialog_ms"] = d * 1000;
  state.counters["share_of_dialog"] = (q - b) / (d - b);
}
BENCHMARK(BM_StartAgainstDialog)->Arg(31)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A station: the real start script in its folder, in a pseudo-terminal.
class ScriptStation : public PtyProcess {
 public:
  explicit ScriptStation(const StationFolder& folder) : PtyProcess(folder.Path(), {"sh", "./menu.sh"}) {}
};

// One round trip: Enter on the item, until the frame holding the text is
// back (the program started again by the script). -1 when it never came.
double RoundTrip(PtyProcess* station, const std::string& text) {
  station->Drain(0);
  Clock::time_point sent = Clock::now();
  station->Send("\r");
  Burst b = station->ReadFrame(text, 5000);
  return b.Bytes.find(text) == std::string::npos ? -1 : Seconds(sent, b.Last);
}

// Round trips of two stations taken in turn, so that both see the same
// load: the figures of the first beside those of the second, the floor or
// reference, and their ratio.
void CompareRoundTrips(benchmark::State& state, int rounds, PtyProcess* a, const char* aText,
                       PtyProcess* b, const char* bText, const char* aName, const char* bName) {
  if (StartToText(a, aText) < 0 || StartToText(b, bText) < 0) {
    state.SkipWithError("a station did not start");
    return;
  }
  std::vector<double> first, second;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      first.push_back(RoundTrip(a, aText));
      second.push_back(RoundTrip(b, bText));
    }
  }
  if (!AllCame(first) || !AllCame(second)) {
    state.SkipWithError("a round trip did not come back");
    return;
  }
  double m = Median(first), f = Median(second);
  state.SetIterationTime(m);
  state.counters[std::string(aName) + "_median_ms"] = m * 1000;
  state.counters[std::string(aName) + "_p90_ms"] = Percentile(first, 0.9) * 1000;
  state.counters[std::string(aName) + "_p99_ms"] = Percentile(first, 0.99) * 1000;
  state.counters[std::string(bName) + "_median_ms"] = f * 1000;
  state.counters[std::string(bName) + "_p90_ms"] = Percentile(second, 0.9) * 1000;
  state.counters["ratio"] = m / f;
}

// The stand-in draws the program's own first frame: the bytes the program
// sends up to its first complete frame in `from`, its status request left
// out (the stand-in reads no reply).
std::string FirstFrame(const StationFolder& from) {
  Station station(from);
  std::string frame = station.ReadFrame(LastEntry, 5000).Bytes;
  for (size_t at; (at = frame.find("\x1b[5n")) != std::string::npos;) frame.erase(at, 4);
  return frame;
}

// Puts the frame where the stand-in of `to` reads it.
void GiveStandInFrame(const std::string& frame, const StationFolder& to) {
  if (FILE* f = fopen((to.Path() + "/STANDIN.FRM").c_str(), "wb")) {
    fwrite(frame.data(), 1, frame.size(), f);
    fclose(f);
  }
}

// The station round trip (Enter on an item running `true`, through the
// real start script, until the menu is back on it) against the same script
// running a static stand-in that does the same file work in its place and
// draws the same first frame. The goal is a ratio of at most 1.15.
void BM_RoundTrip(benchmark::State& state) {
  StationFolder folder("true");
  StationFolder floorFolder("true", 0, StandInPath);
  GiveStandInFrame(FirstFrame(folder), floorFolder);
  ScriptStation station(folder), floor(floorFolder);
  CompareRoundTrips(state, int(state.range(0)), &station, LastEntry, &floor, LastEntry, "quinmox",
                    "floor");
}
BENCHMARK(BM_RoundTrip)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same in a folder that also holds 50,000 files of other stations,
// against the round trip in a folder of its own.
void BM_RoundTripManyFiles(benchmark::State& state) {
  StationFolder crowded("true", 50000), alone("true");
  ScriptStation station(crowded), reference(alone);
  CompareRoundTrips(state, int(state.range(0)), &station, LastEntry, &reference, LastEntry, "crowded",
                    "alone");
}
BENCHMARK(BM_RoundTripManyFiles)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The last entry of a generated tree's root menu (12 items, then 4 groups).
const char GroupEntry[] = "Group 12";

// The round trip on the generated tree of 61,440 items (a launch reads the
// whole file again) against the one on the eight-item menu; the goal is a
// ratio of at most 4.
void BM_RoundTripBigMenu(benchmark::State& state) {
  StationFolder big("true", 0, QuinmoxPath, int(state.range(0))), small("true");
  ScriptStation station(big), reference(small);
  CompareRoundTrips(state, int(state.range(1)), &station, GroupEntry, &reference, LastEntry, "big",
                    "small");
}
BENCHMARK(BM_RoundTripBigMenu)->Args({61440, 100})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Run-mode start to the first frame at the generated tree of range(0)
// items, beside its floor: a static process that reads the whole file,
// counts its lines and writes the count. Rounds take the two in turn; the
// goal is a ratio of at most 2.
void BM_StartAtBigMenu(benchmark::State& state) {
  StationFolder folder("true", 0, QuinmoxPath, int(state.range(0)));
  std::vector<double> quinmox, floor;
  for (auto _ : state) {
    for (int round = 0; round < int(state.range(1)); ++round) {
      PtyProcess counter(folder.Path(), {LineCountPath});
      floor.push_back(StartToText(&counter, " x"));
      Station station(folder);
      quinmox.push_back(StartToText(&station, GroupEntry));
    }
  }
  if (!AllCame(quinmox) || !AllCame(floor)) {
    state.SkipWithError("a program did not draw its first frame");
    return;
  }
  double q = Median(quinmox), f = Median(floor);
  state.SetIterationTime(q);
  state.counters["quinmox_ms"] = q * 1000;
  state.counters["floor_ms"] = f * 1000;
  state.counters["ratio"] = q / f;
}
BENCHMARK(BM_StartAtBigMenu)
    ->Args({10000, 21})->Args({100000, 11})->Args({1000000, 5})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Round trips a second of stations launching together, each pressing Enter
// again as soon as its menu is back, for `seconds`.
double LaunchesPerSecond(std::vector<std::unique_ptr<ScriptStation>>& stations, double seconds) {
  std::vector<std::string> out(stations.size());
  std::vector<pollfd> fds;
  for (auto& s : stations) fds.push_back({s->Fd(), POLLIN, 0});
  for (auto& s : stations) s->Send("\r");
  long launches = 0;
  Clock::time_point start = Clock::now();
  while (Seconds(start, Clock::now()) < seconds) {
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    for (size_t i = 0; i < stations.size(); ++i) {
      if (!fds[i].revents) continue;
      stations[i]->TakeOutput(&out[i]);
      if (out[i].find(LastEntry) == std::string::npos) continue;
      out[i].clear();
      ++launches;
      stations[i]->Send("\r");
    }
  }
  double rate = double(launches) / Seconds(start, Clock::now());
  for (auto& s : stations) s->Read(20, 2000);   // the launches under way come back
  return rate;
}

// range(0) stations in folders of their own, the program's and then the
// stand-in's (drawing the program's first frame), in turn three times: the
// medians of their launches a second and the ratio, whose goal is 0.95 or more.
void BM_StationsAtOnce(benchmark::State& state) {
  size_t n = size_t(state.range(0));
  std::vector<std::unique_ptr<StationFolder>> mine, standIns;
  std::string frame;
  for (size_t i = 0; i < n; ++i) {
    mine.push_back(std::make_unique<StationFolder>("true"));
    standIns.push_back(std::make_unique<StationFolder>("true", 0, StandInPath));
    if (i == 0) frame = FirstFrame(*mine[0]);
    GiveStandInFrame(frame, *standIns.back());
  }
  std::vector<double> quinmox, floor;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      for (auto* folders : {&mine, &standIns}) {
        std::vector<std::unique_ptr<ScriptStation>> stations;
        for (auto& f : *folders) stations.push_back(std::make_unique<ScriptStation>(*f));
        for (auto& s : stations) s->ReadUntil(LastEntry, 20, 5000);
        (folders == &mine ? quinmox : floor).push_back(LaunchesPerSecond(stations, 3.0));
      }
    }
  }
  double q = Median(quinmox), f = Median(floor);
  state.SetIterationTime(1 / q);
  state.counters["quinmox_per_s"] = q;
  state.counters["floor_per_s"] = f;
  state.counters["ratio"] = q / f;
}
BENCHMARK(BM_StationsAtOnce)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The folder of this binary (build/bench).
fs::path SelfFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  OneBytePath = (SelfFolder() / "bench_one_byte").string();
  StandInPath = (SelfFolder() / "bench_stand_in").string();
  LineCountPath = (SelfFolder() / "bench_line_count").string();
  BenchProgram program;
  QuinmoxPath = (SelfFolder().parent_path() / "quinmox").string();
  return BenchProgramMain(argc, argv, "bench_station", &program, {{"--quinmox=", &QuinmoxPath}});
}
