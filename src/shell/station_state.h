// The station state file that carries the chain of open submenus (MenuPath)
// across a launch; the chain itself is in cycle_services.h.
#pragma once
#include "shell/cycle_services.h"

void ReadStationState();
