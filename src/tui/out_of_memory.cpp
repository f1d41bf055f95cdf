// The run-time abort for an exhausted heap.
#include "tui/out_of_memory.h"
#include "platform/pc.h"

// Nothing on this way out may take memory: the terminal is given back as
// prepared beforehand and the message written from where it lies.
void OutOfMemoryAbort() { PcAbort("Abnormal program termination\n", 3); }
