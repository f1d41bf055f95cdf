// The run-time abort for an exhausted heap.
#include "tui/out_of_memory.h"
#include "platform/pc.h"

void OutOfMemoryAbort() {
  PcWriteStdout("Abnormal program termination\n");
  PcExitProcess(3);
}
