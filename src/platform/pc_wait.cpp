// Waits on the host shown to the user. While the program is busy with its
// files, a watcher on a flow of control of its own calls the program's wait
// handler about once a second once the work has lasted a second, and shows
// the screen it drew, as a timer interrupt would while DOS is busy.
#include <pthread.h>
#include <time.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include "platform/backend.h"

namespace {

constexpr double FirstAfter = 1.0;   // seconds of work before the first call

// Held by a call of the handler, and by the work's end. Never destroyed:
// the watcher still waits on them while the process ends.
std::mutex& Lock = *new std::mutex;
std::condition_variable& Changed = *new std::condition_variable;
PcWaitHandler Handler = nullptr;
bool Working = false;
int Depth = 0;                       // nested work sections
double Started = 0;
std::atomic<PcWaitReason> Reason{PcWaitReason::Folder};
bool WatcherStarted = false;

double Monotonic() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + now.tv_nsec / 1e9;
}

std::chrono::steady_clock::time_point At(double seconds) {
  auto left = std::chrono::duration<double>(seconds - Monotonic());
  return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(left);
}

// One call a second of the work's length, the first after FirstAfter.
void* Watch(void*) {
  std::unique_lock<std::mutex> held(Lock);
  for (;;) {
    Changed.wait(held, [] { return Working; });
    double started = Started, last = started;
    for (double next = started + FirstAfter; Working && Started == started; next += 1) {
      if (Changed.wait_until(held, At(next), [&] { return !Working || Started != started; })) break;
      PcGetBackend()->Waited(next - last);
      last = next;
      if (Handler) Handler(Reason.load(), int(next - started));
      PcGetBackend()->Present();
    }
  }
}

// A small stack of its own: the watcher only draws a line. Without one
// (no memory, no threads) waits go unshown.
bool StartWatcher() {
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  bool started = pthread_create(&thread, &attr, Watch, nullptr) == 0;
  pthread_attr_destroy(&attr);
  return started;
}

}  // namespace

void PcSetWaitHandler(PcWaitHandler handler) {
  std::lock_guard<std::mutex> held(Lock);
  Handler = handler;
}

void PcFileWorkBegin() {
  std::lock_guard<std::mutex> held(Lock);
  if (Depth++ > 0) return;
  if (!WatcherStarted) WatcherStarted = StartWatcher();
  Working = true;
  Started = Monotonic();
  Reason = PcWaitReason::Folder;
  Changed.notify_all();
}

void PcFileWorkEnd() {
  std::lock_guard<std::mutex> held(Lock);
  if (Depth == 0 || --Depth > 0) return;
  Working = false;
  Changed.notify_all();
}

void PcNoteWaitReason(PcWaitReason reason) { Reason = reason; }
