// The plain host backend that answers until a real one is installed: host
// clock and local time, standard output, no input, no screen.
#include <sys/time.h>
#include <cstdlib>
#include <ctime>
#include "platform/pc/backend.h"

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

}  // namespace

PcBackend* PcHostOnlyBackend() {
  static HostOnlyBackend backend;
  return &backend;
}
