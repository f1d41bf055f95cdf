// Trying file work again: a read that met damage or a host error, and work
// that met the program folder away (a network folder cut off), with one
// schedule of pauses.
#pragma once
#include <cstdint>

// The seconds a station waits for its folder to come back: the
// environment's QUINMOX_FOLDER_WAIT, else 120 (longer than a network file
// system's server takes to give up on a client it lost, 42 s by default
// on GlusterFS).
int FolderWaitSeconds();

// One piece of work tried again: after 0.2 s, doubled each time up to
// 1.6 s, five tries in all (3 s); while the folder is away, on at 1.6 s
// until FolderWaitSeconds have passed since the first.
struct FileRetry {
  int Tries = 1;
  int32_t Started;
  bool WaitedForFolder = false;   // a pause was made for the folder away
};
FileRetry StartFileRetry();
// Whether to try once more (after the pause, made here); folderAway says
// what the last try met.
bool RetryAfterPause(FileRetry* retry, bool folderAway);
// After work that waited for the folder: the keys typed meanwhile, at a
// screen that could not answer them, are dropped rather than run.
void DropKeysTypedDuringWait(const FileRetry& retry);
