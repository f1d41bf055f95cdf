// The two key summaries: the menu editor's (F1 in the navigator) and the
// command editor's (F1 inside it). Each stays up until a key is pressed.
#pragma once

void EditorHelpScreen();
void CommandEditorHelp();
