// The run-time abort taken when a toolkit routine cannot get the heap memory
// it needs: "Abnormal program termination" and exit status 3.
#pragma once

[[noreturn]] void OutOfMemoryAbort();
