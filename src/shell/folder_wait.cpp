// The schedule of tries of file work, and the folder wait's length.
#include "shell/folder_wait.h"
#include <cstdlib>
#include "platform/pc.h"
#include "tui/keyboard.h"

namespace {

constexpr int Tries = 5;
constexpr uint16_t FirstPauseMs = 200;
constexpr int LongestPauseShift = 3;   // 0.2 s doubled three times: 1.6 s
constexpr int DefaultFolderWait = 120;

}  // namespace

int FolderWaitSeconds() {
  const char* text = DosGetEnv("QUINMOX_FOLDER_WAIT");
  char* end = nullptr;
  long value = text && *text ? strtol(text, &end, 10) : -1;
  return end && *end == 0 && value >= 0 && value <= 86400 ? int(value) : DefaultFolderWait;
}

FileRetry StartFileRetry() {
  FileRetry retry;
  retry.Started = PcUptime();
  return retry;
}

bool RetryAfterPause(FileRetry* retry, bool folderAway) {
  bool waiting = folderAway && PcUptime() - retry->Started < FolderWaitSeconds();
  if (retry->Tries >= Tries && !waiting) return false;
  int shift = retry->Tries - 1 < LongestPauseShift ? retry->Tries - 1 : LongestPauseShift;
  PcDelay(uint16_t(FirstPauseMs << shift));
  ++retry->Tries;
  retry->WaitedForFolder = retry->WaitedForFolder || folderAway;
  return true;
}

void DropKeysTypedDuringWait(const FileRetry& retry) {
  if (retry.WaitedForFolder) DropTypedAhead();
}
