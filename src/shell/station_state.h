// The chain of open submenus (MenuPath) and the station state file that
// carries it across a launch.
#pragma once
#include <cstdint>

void PushPath(int16_t index);
int16_t PopPath();
int16_t PeekPath();
void ReadStationState();
