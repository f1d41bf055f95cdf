// Rearranging the entries of one menu while editing: move, clip into the
// clipboard, paste from it, delete. Each redraws the menu as the active one.
#pragma once
#include <cstdint>
#include "menu/menu_tree.h"

void MoveEntry(Menu* menu, int16_t from, int16_t to);
void ClipEntry(Menu* menu, int16_t index);     // replaces (destroys) an earlier clip
void PasteEntry(Menu* menu);                    // appends; does nothing when the clipboard is empty
void DeleteEntry(Menu* menu, int16_t index);   // destroys the entry with its subtree
