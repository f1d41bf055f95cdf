// The process services (standard output, exit) and the installed backend. Until
// a backend is installed the host's plain one answers (host/host_only_backend.cpp).
#include <cstdlib>
#include "platform/pc/backend.h"
#include "platform/cp437.h"

namespace {

PcBackend* Backend = PcHostOnlyBackend();

}  // namespace

void PcBackend::Abort(const char* text, int status) {
  WriteStdout(text);
  Exit(status);
  std::abort();  // a backend's Exit never comes back
}

void PcSetBackend(PcBackend* backend) { Backend = backend ? backend : PcHostOnlyBackend(); }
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
  std::abort();  // a backend's Abort never comes back
}

void PcExitProcess(int status) {
  Backend->Exit(status);
  std::abort();  // a backend's Exit never comes back
}
