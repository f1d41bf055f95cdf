// The screen frame: title bar with clock, menu file box, fill, message line.
#pragma once
#include "navigator/status_line.h"

void DrawDesktop();
