// Speaker tones that signal a refused key or a warning.
#pragma once

void Beep();
void LowBuzz();
void ChimeUp();
void ChimeDown();
