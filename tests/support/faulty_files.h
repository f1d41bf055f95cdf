// Test support: host file calls that fail on demand. The test binary's own
// definitions of the C library's file calls stand in front of the library's
// (each passes the call on), so the program's code runs unchanged while a
// test counts its calls and fails the nth call of a kind, or ends the process
// there as a kill would.
#pragma once
#include <string>

enum class FileCall { Open, Link, Write, Sync, Close, Rename, Unlink, Stat, Lock, Scan, Count };   // Scan: opendir
const char* FileCallName(FileCall kind);

// Counting starts (all counts 0) and nothing is armed.
void FaultsRecord();
// Counting stops and nothing is armed; calls pass on untouched.
void FaultsOff();
int FaultCalls(FileCall kind);
// The nth call of the kind from now on (counts start again) fails with the
// error, or, with error 0, ends the process with status FaultKillStatus
// before it does anything. With a path part, only calls on a path holding
// it are counted.
constexpr int FaultKillStatus = 99;
void FaultArm(FileCall kind, int n, int error, const std::string& pathPart = "");
// Every call of the kind fails with the error (a file system that refuses
// it), counted all the same; with a path part, only calls on a path holding
// it are counted and refused.
void FaultRefuse(FileCall kind, int error, const std::string& pathPart = "");
// An action before each counted call of the kind (on a path holding the
// part), given its number among those calls: a file another program
// changes meanwhile.
void FaultBeforeEach(FileCall kind, void (*action)(int n), const std::string& pathPart);
// The counted calls since counting started, in order, a letter each:
// o open, l link, w write, y sync, c close, r rename, u unlink, t stat,
// k lock, d scan (opendir).
const std::string& FaultSequence();
// The host's time of day as the program reads it (clock_gettime's
// CLOCK_REALTIME, time) runs this many seconds ahead of the kernel's, which
// still stamps the files: a clock set ahead of a folder's. 0: as it is.
void FaultClockAhead(long seconds);
// A pause before each counted call of the kind (a slow file system); with a
// path part, only before calls on a path holding it.
void FaultDelay(FileCall kind, double seconds, const std::string& pathPart = "");
