// A fresh program state for each run in one test process, as a new process
// starts with it.
#pragma once

// Puts every program-wide global back to its start-of-process value,
// destroying a tree and clipboard entry left from an earlier run.
void ResetProgramState();
