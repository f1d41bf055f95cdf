// Waits on the host shown to the user. While the program is busy with its
// files, a watcher on a flow of control of its own calls the program's wait
// handler about once a second once the work has lasted a second, and shows
// the screen it drew, as a timer interrupt would while DOS is busy. The
// watcher starts with the first file work on a folder where a call may hang
// on a server; on a disk of this machine, whose calls end at disk speed, it
// starts only once the work pauses or waits for a lock.
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include "platform/host/host_storage.h"
#include "platform/pc/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FirstAfter = std::chrono::seconds(1);   // work before the first call
constexpr auto Every = std::chrono::seconds(1);

// Held by a call of the handler, and by the work's end. Never destroyed:
// the watcher still waits on them while the process ends.
std::mutex* Lock = new std::mutex;
std::condition_variable* Changed = new std::condition_variable;
PcWaitHandler Handler = nullptr;
bool Working = false;
int Depth = 0;                       // nested work sections
Clock::time_point Started;
std::atomic<PcWaitReason> Reason{PcWaitReason::Folder};
bool WatcherStarted = false;
bool Timing = false;                 // the watcher times a work: it looks again at its next second

// One call a second of the work's length, the first after FirstAfter. The
// watcher is woken only to start timing: a work that ends, or one that
// begins while it times another, is seen at the watcher's next second
// (before the new work's first), so a quick work costs no wake-up.
void* Watch(void*) {
  std::unique_lock<std::mutex> held(*Lock);
  for (;;) {
    Timing = false;
    Changed->wait(held, [] { return Working; });
    Timing = true;
    Clock::time_point started = Started, last = started;
    for (Clock::time_point next = started + FirstAfter;; next += Every) {
      if (Changed->wait_until(held, next, [&] { return !Working || Started != started; })) break;
      PcGetBackend()->Waited(std::chrono::duration<double>(next - last).count());
      last = next;
      int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(next - started).count());
      if (Handler) Handler(Reason.load(), seconds);
      PcGetBackend()->Present();
    }
  }
}

// A process forked from this one gets a lock and a condition of its own and
// no watcher (it starts its own when it works on files): the watcher does
// not go on in the child, and it may have been inside either at the fork.
void BeforeFork() { Lock->lock(); }
void AfterForkInParent() { Lock->unlock(); }
void AfterForkInChild() {
  Lock = new std::mutex;
  Changed = new std::condition_variable;
  WatcherStarted = Timing = false;
}

// A small stack of its own: the watcher only draws a line. Without one
// (no memory, no threads) waits go unshown.
bool StartWatcher() {
  pthread_attr_t attr;
  pthread_t thread;
  static bool forkSafe = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
  (void)forkSafe;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  bool started = pthread_create(&thread, &attr, Watch, nullptr) == 0;
  pthread_attr_destroy(&attr);
  return started;
}

// Under the lock.
void NeedWatcher() {
  if (!WatcherStarted) WatcherStarted = StartWatcher();
}

}  // namespace

void PcSetWaitHandler(PcWaitHandler handler) {
  std::lock_guard<std::mutex> held(*Lock);
  Handler = handler;
}

void PcFileWorkBegin() {
  std::lock_guard<std::mutex> held(*Lock);
  if (Depth++ > 0) return;
  if (HostFolderMayStall()) NeedWatcher();
  Working = true;
  Started = Clock::now();
  Reason = PcWaitReason::Folder;
  if (!Timing) Changed->notify_all();
}

void PcFileWorkEnd() {
  std::lock_guard<std::mutex> held(*Lock);
  if (Depth == 0 || --Depth > 0) return;
  Working = false;
}

void PcNoteWaitReason(PcWaitReason reason) {
  Reason = reason;
  PcFileWorkWaits();
}

void PcFileWorkWaits() {
  if (WatcherStarted) return;
  std::lock_guard<std::mutex> held(*Lock);
  if (Depth > 0) NeedWatcher();
}
