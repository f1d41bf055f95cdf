// The screen frame: title bar with clock, menu file box, fill, message line.
#pragma once
#include "navigator/status_line.h"
#include "platform/pc.h"

void DrawDesktop();
// The wait handler (PcSetWaitHandler): the message line says what the
// program waits for, and the clock goes on.
void ShowFileWait(PcWaitReason reason, int seconds);
