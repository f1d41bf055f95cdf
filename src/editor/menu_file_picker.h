// F9 in the editor: the list of the folder's menu files, or a new name, and
// the request to the main cycle to load the one chosen.
#pragma once

void MenuFilePicker();
