// The menu file: display settings header and the menu tree, one value a line,
// passwords in a coded hex form; the .BAK rule when saving.
#pragma once
#include <cstdint>
#include <cstdio>
#include "menu/menu_tree.h"

uint8_t RotateLeft8(uint8_t value, int n);
uint8_t RotateRight8(uint8_t value, int n);
void ReadCodedField(char* buffer, FILE* file);   // buffer of 32 bytes
int WriteCodedField(const char* text, FILE* file);
void ReadSettings(FILE* file);
int WriteSettings(FILE* file);
Menu* ReadMenu(FILE* file);
int WriteMenu(const Menu* menu, FILE* file);

// Whether the last ReadSettings/ReadMenu met a damaged file (truncated,
// malformed, nested too deep); the tree read so far is still returned.
bool MenuFileDamaged();
void ClearMenuFileDamage();

// Saves DisplaySettings and RootMenu to MenuFileName, keeping the previous
// file as the .BAK copy. 0 on success; -1 when the save failed, and then the
// old menu file is left in place.
int SaveMenuFile();
