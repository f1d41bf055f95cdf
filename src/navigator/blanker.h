// The screen blanker that takes over after the idle delay.
#pragma once

void RunBlanker();
