// The process services (standard output, exit) and the installed backend. Until
// a backend is installed a plain host one answers: host clock, no input.
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>
#include "platform/pc/backend.h"
#include "platform/cp437.h"

namespace {

class HostOnlyBackend : public PcBackend {
 public:
  void Pump(int waitMs) override {
    if (waitMs < 0) {
      fputs("emulated PC: waiting for input without a backend\n", stderr);
      std::abort();
    }
  }
  void Present() override {}
  double Now() override {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + tv.tv_usec / 1e6;
  }
  void LocalTime(int32_t time, DosDateTime* out) override {
    time_t t = time;
    tm parts;
    localtime_r(&t, &parts);
    *out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min, parts.tm_sec, parts.tm_wday};
  }
  void Speaker(uint16_t) override {}
  void Delay(uint16_t) override {}
  void WriteStdout(const char* text) override { fputs(text, stdout); }
  [[noreturn]] void Exit(int status) override {
    fflush(stdout);
    std::exit(status);
  }
};

HostOnlyBackend HostOnly;
PcBackend* Backend = &HostOnly;


}  // namespace

void PcBackend::Abort(const char* text, int status) {
  WriteStdout(text);
  Exit(status);
  std::abort();  // a backend's Exit never comes back
}

void PcSetBackend(PcBackend* backend) { Backend = backend ? backend : &HostOnly; }
PcBackend* PcGetBackend() { return Backend; }

void PcWriteStdout(const char* text) {
  Cp437ShowText(text, [](const char* piece, void*) { Backend->WriteStdout(piece); }, nullptr);
}
void PcWriteStderr(const char* text) {
  Cp437ShowText(text, [](const char* piece, void*) { Backend->WriteStderr(piece); }, nullptr);
}
int PcWriteStdoutUtf8(const char* text) {
  Backend->WriteStdout(text);
  return fflush(stdout) == 0 && !ferror(stdout) ? 0 : -1;
}
void PcWriteStderrUtf8(const char* text) { Backend->WriteStderr(text); }

void PcAbort(const char* text, int status) {
  Backend->Abort(text, status);
  _exit(status);
}

void PcExitProcess(int status) {
  Backend->Exit(status);
  std::abort();  // a backend's Exit never comes back
}
