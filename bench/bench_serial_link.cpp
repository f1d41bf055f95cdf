// The demo station over a slow serial line: the program's output for its
// first frame, one move of the bar and the opening of a submenu is recorded
// from the built program in a pseudo-terminal (as xterm with REP off and on,
// as tmux, which repeats one-byte characters only, as xterm in the
// line-drawing character set, and as a VT220, which has no REP, in the
// line-drawing set), then replayed through a second
// pseudo-terminal whose writer is held to 9,600 or 115,200 baud (10 bits a
// byte). Reports the bytes of each step and the time until the last of them
// has arrived, that is until the screen is complete.
// Usage: bench_serial_link [--quinmox=PATH] [--demo=FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_program.h"
#include "support/pty_session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

BenchProgram Program;

struct Mode {
  const char* Name;
  const char* Term;
  const char* Lang;
  const char* Rep;
};
const Mode kModes[] = {
    {"xterm_utf8_rep_off", "xterm-256color", "C.UTF-8", "0"},
    {"xterm_utf8_rep_on", "xterm-256color", "C.UTF-8", "1"},
    {"tmux_utf8_rep_on", "tmux-256color", "C.UTF-8", "1"},
    {"xterm_linedrawing_rep_on", "xterm-256color", "C", "1"},
    {"vt220_linedrawing", "vt220", "C", "0"},     // a terminal without REP
};
const char* const kSteps[] = {"first_frame", "bar_move", "submenu_open"};

// What the program sent for each step, by mode.
std::map<std::string, std::vector<std::string>> Recorded;

// Runs the demo in run mode in an 80x25 pseudo-terminal and records the
// three steps. Each key goes just after a clock tick, so no tick falls in.
std::vector<std::string> Record(const Mode& mode) {
  std::string folder = (fs::temp_directory_path() / ("qmx-serial-" + std::to_string(getpid()))).string();
  fs::create_directories(folder);
  fs::copy_file(fs::path(Program.Demo) / "LOCAL.MNU", folder + "/LOCAL.MNU",
                fs::copy_options::overwrite_existing);
  fs::remove(folder + "/quinmox");
  fs::create_symlink(fs::absolute(Program.Quinmox), folder + "/quinmox");
  std::vector<std::string> steps;
  {
    PtySession pty;
    pty.Start(folder, {folder + "/quinmox", "-NOEDIT"},
              {std::string("TERM=") + mode.Term, std::string("LANG=") + mode.Lang,
               std::string("QMX_REP=") + mode.Rep, "XDG_RUNTIME_DIR=" + folder, "QUINMOX", "TMUX",
               "LC_ALL", "LC_CTYPE", "QMX_CHARSET"});
    // The message line ends the frame; its words go out in one piece in
    // every character set ("Leave" is L, a shift to G0, eave without UTF-8).
    steps.push_back(pty.Read("menu comes back", 150, 5000));
    for (const char* key : {"\x1b[B", "\r"}) {
      pty.Read("", 50, 1500);                  // the next clock tick
      if (!pty.Type(key)) break;
      steps.push_back(pty.Read("", 150, 2000));
    }
  }
  fs::remove_all(folder);
  return steps;
}

// Sends the bytes through a pseudo-terminal at `baud` and returns the seconds
// until the reading side has all of them.
double Replay(const std::string& bytes, int baud) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  double bytesPerSecond = baud / 10.0;
  size_t sent = 0, received = 0;
  Clock::time_point start = Clock::now(), done = start;
  while (received < bytes.size()) {
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    size_t due = std::min(bytes.size(), static_cast<size_t>(elapsed * bytesPerSecond) + 1);
    if (due > sent) {
      ssize_t n = write(master, bytes.data() + sent, due - sent);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    pollfd p = {slave, POLLIN, 0};
    if (poll(&p, 1, 1) > 0) {
      char buffer[4096];
      ssize_t n = read(slave, buffer, sizeof buffer);
      if (n > 0) {
        received += static_cast<size_t>(n);
        done = Clock::now();
      }
    }
  }
  close(master);
  close(slave);
  return std::chrono::duration<double>(done - start).count();
}

void BM_SerialLink(benchmark::State& state, const Mode* mode, int step, int baud) {
  auto found = Recorded.find(mode->Name);
  if (found == Recorded.end()) found = Recorded.emplace(mode->Name, Record(*mode)).first;
  if (found->second.size() <= static_cast<size_t>(step) || found->second[step].empty()) {
    state.SkipWithError("the program did not draw the step");
    return;
  }
  const std::string& bytes = found->second[step];
  for (auto _ : state) state.SetIterationTime(Replay(bytes, baud));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  for (const Mode& mode : kModes) {
    for (int step = 0; step < 3; ++step) {
      for (int baud : {9600, 115200}) {
        std::string name = std::string("BM_SerialLink/") + mode.Name + "/" + kSteps[step] + "/" +
                           std::to_string(baud);
        benchmark::RegisterBenchmark(name.c_str(), BM_SerialLink, &mode, step, baud)
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
      }
    }
  }
  return BenchProgramMain(argc, argv, "bench_serial_link", &Program);
}
