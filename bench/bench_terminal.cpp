// Rows of the terminal's performance table, measured on the built program in
// pseudo-terminals, each beside its floor, with the ratio:
//   idle: a station at its menu (clock on) and one in the screen blanker,
//     wake-ups a second (voluntary context switches in /proc over --seconds,
//     60 by default) and CPU, beside a floor process that wakes once a second;
//   repaint: the bytes Ctrl-C makes the program send, beside a full frame
//     (the first one, terminal set-up left out);
//   seven_bit_close: the bytes of closing a submenu with TERM=linux LANG=C,
//     beside a reference count: what the writer sends between the two
//     screens as the terminal shows them (each glyph as the one it is sent as).
// Usage: bench_terminal [--quinmox=PATH] [--demo=FOLDER] [--seconds=N] [benchmark flags]
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/term/term_caps.h"
#include "platform/term/term_writer.h"
#include "support/pty_session.h"
#include "support/vt_screen.h"
#include "bench_program.h"

namespace fs = std::filesystem;

namespace {

BenchProgram Program;
std::string IdleSeconds = "60";

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The demo station in a folder of its own; `blankDelay` > 0 replaces the
// menu file's blanker delay (the twelfth line after the two header lines).
class DemoStation {
 public:
  explicit DemoStation(int blankDelay = 0) {
    std::string pattern = (fs::temp_directory_path() / "qmx-bench-term.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::FILE* in = std::fopen((Program.Demo + "/LOCAL.MNU").c_str(), "rb");
    std::string menu;
    for (int c; in && (c = std::fgetc(in)) != EOF;) menu.push_back(static_cast<char>(c));
    if (in) std::fclose(in);
    if (blankDelay > 0) {
      size_t at = 0;
      for (int line = 0; line < 12 && at != std::string::npos; ++line) at = menu.find("\r\n", at) + 2;
      size_t end = menu.find("\r\n", at);
      menu.replace(at, end - at, std::to_string(blankDelay));
    }
    std::FILE* out = std::fopen((path_ + "/LOCAL.MNU").c_str(), "wb");
    std::fwrite(menu.data(), 1, menu.size(), out);
    std::fclose(out);
    fs::create_symlink(fs::absolute(Program.Quinmox), path_ + "/quinmox");
  }
  ~DemoStation() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Quinmox in run mode on this terminal type and locale; false (and the
  // benchmark skipped) when it could not start.
  bool Start(benchmark::State& state, PtySession* pty, const char* term, const char* lang) const {
    if (pty->Start(path_, {path_ + "/quinmox", "-NOEDIT"},
                   {std::string("TERM=") + term, std::string("LANG=") + lang,
                    "XDG_RUNTIME_DIR=" + path_, "QUINMOX", "TMUX", "STY", "LC_ALL", "LC_CTYPE",
                    "QMX_CHARSET", "QMX_REP"}))
      return true;
    state.SkipWithError("could not start the program in a pseudo-terminal");
    return false;
  }

 private:
  std::string path_;
};

const char kLastEntry[] = "Leave the menu";

// Wake-ups (the times it went to sleep: voluntary context switches; a
// preemption under load is none) and CPU seconds of a process so far.
struct Usage {
  double WakeUps = 0, Cpu = 0;
};

Usage UsageOf(pid_t pid) {
  Usage usage;
  std::string base = "/proc/" + std::to_string(pid);
  if (std::FILE* f = std::fopen((base + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0)
        usage.WakeUps = std::strtod(line + 24, nullptr);
    }
    std::fclose(f);
  }
  if (std::FILE* f = std::fopen((base + "/schedstat").c_str(), "r")) {
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) usage.Cpu = ns / 1e9;
    std::fclose(f);
  }
  return usage;
}

// The floor: a process that sleeps until just past each whole second.
pid_t StartFloor() {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    timespec until = {now.tv_sec + 1, 1000000};
    clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
  }
}

// The station at its menu, the one in the blanker and the floor, measured
// side by side over the same stretch.
void BM_Idle(benchmark::State& state) {
  DemoStation menu, blanker(1);
  PtySession atMenu, inBlanker;
  if (!menu.Start(state, &atMenu, "xterm-256color", "C.UTF-8") ||
      !blanker.Start(state, &inBlanker, "xterm-256color", "C.UTF-8"))
    return;
  atMenu.Read(kLastEntry, 200, 5000);
  inBlanker.Read("Screen Blanker Active", 200, 8000);
  pid_t floor = StartFloor();
  for (auto _ : state) {
    Usage menu0 = UsageOf(atMenu.Pid()), blank0 = UsageOf(inBlanker.Pid()), floor0 = UsageOf(floor);
    double start = Now();
    while (Now() - start < std::stod(IdleSeconds)) {
      atMenu.Read("", 20, 250);
      inBlanker.Read("", 20, 250);
    }
    double wall = Now() - start;
    Usage menu1 = UsageOf(atMenu.Pid()), blank1 = UsageOf(inBlanker.Pid()), floor1 = UsageOf(floor);
    double floorRate = (floor1.WakeUps - floor0.WakeUps) / wall;
    double menuRate = (menu1.WakeUps - menu0.WakeUps) / wall;
    double blankRate = (blank1.WakeUps - blank0.WakeUps) / wall;
    state.SetIterationTime(wall);
    state.counters["floor_wakeups_per_s"] = floorRate;
    state.counters["menu_wakeups_per_s"] = menuRate;
    state.counters["menu_ratio"] = menuRate / floorRate;
    state.counters["menu_cpu_percent"] = 100 * (menu1.Cpu - menu0.Cpu) / wall;
    state.counters["blanker_wakeups_per_s"] = blankRate;
    state.counters["blanker_ratio"] = blankRate / floorRate;
    state.counters["blanker_cpu_percent"] = 100 * (blank1.Cpu - blank0.Cpu) / wall;
    state.counters["floor_cpu_percent"] = 100 * (floor1.Cpu - floor0.Cpu) / wall;
  }
  kill(floor, SIGKILL);
  waitpid(floor, nullptr, 0);
}

// The text that sets the terminal up comes before the first frame.
std::string FrameOnly(const std::string& first, const char* term, const char* lang) {
  TermEnvironment env;
  env.Term = term;
  env.Lang = lang;
  std::string setUp = TermEnterText(TermChooseCapabilities(env));
  size_t at = first.find(setUp);
  return at == std::string::npos ? first : first.substr(at + setUp.size());
}

// Each iteration types the key just after a clock tick (so that no tick
// falls into what it sends) and times its answer; the last answer's bytes.
std::string KeyAfterTick(benchmark::State& state, PtySession* pty, const char* key) {
  std::string answer;
  for (auto _ : state) {
    pty->Read("", 20, 1500);
    double sent = Now();
    pty->Type(key);
    answer = pty->Read("", 150, 2000);
    state.SetIterationTime(Now() - sent);
  }
  return answer;
}

void BM_CtrlCRepaint(benchmark::State& state) {
  DemoStation station;
  PtySession pty;
  if (!station.Start(state, &pty, "xterm-256color", "C.UTF-8")) return;
  std::string frame = FrameOnly(pty.Read(kLastEntry, 200, 5000), "xterm-256color", "C.UTF-8");
  std::string repaint = KeyAfterTick(state, &pty, "\x03");
  state.counters["repaint_bytes"] = static_cast<double>(repaint.size());
  state.counters["full_frame_bytes"] = static_cast<double>(frame.size());
  state.counters["ratio"] = static_cast<double>(repaint.size()) / frame.size();
}

// The PC screen that shows as the terminal does: each glyph as the first
// code page 437 code that is sent as it, each colour as its attribute.
std::vector<uint8_t> PcScreenOf(const VtScreen& vt) {
  static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<uint8_t> cells(80 * 25 * 2);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const VtCell& cell = vt.At(column, row);
      int code = UnicodeToCp437(cell.Glyph);
      int fg = cell.Fg < 0 ? 7 : kPcOfAnsi[cell.Fg & 7] | (cell.Bold ? 8 : 0);
      int bg = cell.Bg < 0 ? 0 : kPcOfAnsi[cell.Bg & 7];
      cells[(row * 80 + column) * 2] = static_cast<uint8_t>(code < 0 ? '?' : code);
      cells[(row * 80 + column) * 2 + 1] = static_cast<uint8_t>(fg | bg << 4 | (cell.Blink ? 0x80 : 0));
    }
  }
  return cells;
}

void BM_SevenBitClose(benchmark::State& state) {
  const char* term = "linux";
  const char* lang = "C";
  DemoStation station;
  PtySession pty;
  if (!station.Start(state, &pty, term, lang)) return;
  VtScreen vt(80, 25, VtRep::None);
  vt.Feed(pty.Read(kLastEntry, 200, 5000));
  pty.Read("", 20, 1500);
  pty.Type("\x1b[B");                   // to the submenu, and open it
  vt.Feed(pty.Read("", 150, 2000));
  pty.Type("\r");
  vt.Feed(pty.Read("", 150, 2000));
  std::vector<uint8_t> open = PcScreenOf(vt);
  std::string close = KeyAfterTick(state, &pty, "\x1b");
  vt.Feed(close);
  std::vector<uint8_t> closed = PcScreenOf(vt);
  TermEnvironment env;
  env.Term = term;
  env.Lang = lang;
  TermCapabilities caps = TermChooseCapabilities(env);
  TermOptions options;
  options.EightColours = caps.EightColours;
  options.CursorStyle = caps.CursorStyle;
  options.Charset = caps.Charset;
  options.Rep = caps.Rep;
  TermView view;
  view.Blink = true;
  TermWriter writer;
  view.Cells = open.data();
  writer.Frame(view, options);
  view.Cells = closed.data();
  std::string reference = writer.Frame(view, options);
  state.counters["close_bytes"] = static_cast<double>(close.size());
  state.counters["reference_bytes"] = static_cast<double>(reference.size());
  state.counters["ratio"] = static_cast<double>(close.size()) / reference.size();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_Idle", BM_Idle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BM_CtrlCRepaint", BM_CtrlCRepaint)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SevenBitClose", BM_SevenBitClose)
      ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  return BenchProgramMain(argc, argv, "bench_terminal", &Program, {{"--seconds=", &IdleSeconds}});
}
