// The benchmarks that run the built program: where the program and the demo
// folder are (--quinmox=PATH, --demo=FOLDER, by default the build tree's and
// the source tree's), their own --name=VALUE flags, and the benchmark run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct BenchProgram {
  std::string Quinmox, Demo;
};

// Parses the flags into `program` and `flags` (name with "--" and "=", and
// where its value goes), then runs the registered benchmarks; 2 when the
// program or the demo menu is missing.
inline int BenchProgramMain(int argc, char** argv, const char* name, BenchProgram* program,
                            const std::vector<std::pair<const char*, std::string*>>& flags = {}) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  program->Quinmox = ec ? "quinmox" : (self.parent_path().parent_path() / "quinmox").string();
  program->Demo = (fs::path(__FILE__).parent_path().parent_path() / "demo").string();
  std::vector<std::pair<const char*, std::string*>> all = {{"--quinmox=", &program->Quinmox},
                                                           {"--demo=", &program->Demo}};
  all.insert(all.end(), flags.begin(), flags.end());
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    bool taken = false;
    for (const auto& flag : all) {
      if (i == 0 || std::strncmp(argv[i], flag.first, std::strlen(flag.first)) != 0) continue;
      *flag.second = argv[i] + std::strlen(flag.first);
      taken = true;
    }
    if (!taken) args.push_back(argv[i]);
  }
  if (!fs::exists(program->Quinmox) || !fs::exists(fs::path(program->Demo) / "LOCAL.MNU")) {
    std::fprintf(stderr, "%s: need the program (--quinmox=) and the demo folder (--demo=)\n", name);
    return 2;
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
