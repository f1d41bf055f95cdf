// The process services (standard output, exit) and the installed backend. Until
// a backend is installed a plain host one answers: host clock, no input.
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/time.h>
#include "platform/backend.h"
#include "platform/cp437.h"

namespace {

class HostOnlyBackend : public PcBackend {
 public:
  void Pump(int waitMs) override {
    // A negative wait means "until input comes", as DosConsoleInput asks with Pump(-1). No input
    // can ever arrive here, so its loop would spin forever; aborting with a message ends it. Zero
    // or positive waits return at once, without sleeping.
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
    // tm counts years from 1900 and months from 0, so tm_year 95 with tm_mon 0 comes out as year
    // 1995, month 1.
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
// Stays non-null, since PcSetBackend turns null into HostOnly; callers use it unchecked.
PcBackend* Backend = &HostOnly;

// The text's glyphs handed on a piece at a time from a buffer of its own, so
// that writing a message takes no memory.
void ShowText(const char* text, void (PcBackend::*write)(const char*)) {
  char piece[256];
  size_t used = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char* glyph = *p == '\n' ? "\n" : Cp437Utf8(uint8_t(*p));
    size_t length = strlen(glyph);
    if (used + length >= sizeof piece) {
      piece[used] = 0;
      (Backend->*write)(piece);
      used = 0;
    }
    memcpy(piece + used, glyph, length);
    used += length;
  }
  piece[used] = 0;
  if (used > 0) (Backend->*write)(piece);
}

}  // namespace

void PcBackend::Abort(const char* text, int status) {
  WriteStdout(text);
  Exit(status);
  std::abort();  // a backend's Exit never comes back
}

void PcSetBackend(PcBackend* backend) { Backend = backend ? backend : &HostOnly; }
PcBackend* PcGetBackend() { return Backend; }

void PcWriteStdout(const char* text) { ShowText(text, &PcBackend::WriteStdout); }
void PcWriteStderr(const char* text) { ShowText(text, &PcBackend::WriteStderr); }
int PcWriteStdoutUtf8(const char* text) {
  Backend->WriteStdout(text);
  return fflush(stdout) == 0 && !ferror(stdout) ? 0 : -1;
}
void PcWriteStderrUtf8(const char* text) { Backend->WriteStderr(text); }

// Should the backend's Abort return, _exit ends the process without running atexit handlers or
// flushing stdio buffers.
void PcAbort(const char* text, int status) {
  Backend->Abort(text, status);
  _exit(status);
}

void PcExitProcess(int status) {
  Backend->Exit(status);
  std::abort();  // a backend's Exit never comes back
}
