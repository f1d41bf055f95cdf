// The menu file: display settings header and the menu tree, one value a line,
// passwords in a coded hex form; the .BAK rule when saving.
#pragma once
#include <cstdint>
#include <cstdio>
#include "menu/menu_tree.h"
#include "platform/pc.h"

uint8_t RotateLeft8(uint8_t value, int n);
uint8_t RotateRight8(uint8_t value, int n);
void ReadCodedField(char* buffer, FILE* file);   // buffer of 32 bytes
int WriteCodedField(const char* text, FILE* file);
// Where a reading met trouble: the file's line (from 1) and what it was;
// Line 0 when there was none.
struct MenuFileNote {
  int Line = 0;
  const char* What = "";
};
// What a reading of a menu file found, from ReadSettings (which starts it
// afresh) on through ReadMenu: pass the same record to both. Damage (a
// truncated or malformed file, menus nested too deep) stops the reader,
// which still returns the tree read so far; a loss (a text cut to its field,
// an entry beyond the 16th or a line beyond the 100th dropped) does not,
// and the first one is kept. Without a record the reader keeps its own,
// which no one reads.
struct MenuFileReading {
  bool Damaged = false;
  MenuFileNote Damage, FirstLoss;
  int LineNumber = 0;   // of the line read last
};
// A number line that does not read as the writer writes the value taken
// (blanks, a sign or zeros before it, a CR or other bytes after it, more
// digits or bits than its field holds): while a watcher is set, the reader
// hands it each one, with the line's text (without its CR LF). Run mode sets
// none; quinmox-menu check does.
using LenientNumberWatcher = void (*)(int line, const char* text, size_t length, long long taken);
void WatchLenientNumbers(LenientNumberWatcher watcher);
void ReadSettings(FILE* file, MenuFileReading* reading = nullptr);
int WriteSettings(FILE* file);
Menu* ReadMenu(FILE* file, MenuFileReading* reading = nullptr);
int WriteMenu(const Menu* menu, FILE* file);
// Settings and tree, as WriteSettings then WriteMenu write them, in one go.
int WriteMenuFile(const Menu* menu, FILE* file);

// Saves DisplaySettings and RootMenu to MenuFileName, keeping the previous
// file as the .BAK copy. A failed or refused save changes no file.
enum SaveResult : int {
  SaveDone = 0,
  SaveFailed = -1,    // a file could not be made, written or renamed
  SaveChanged = -2,   // the file changed since this editor read or saved it
  SaveNotRead = -3,   // the file is there but was not read (DescribeUnreadMenuFile)
  SaveRefused = -4,   // another user's file or lock stands in the way (SaveRefusal, menu_trust.h)
  SaveTakenOver = -5,   // the lock went to another save while this one ran: undone
  SaveNotFlushed = -6,  // the new file is in place, but its folder could not be flushed to disk
  SaveFolderGone = -7,  // the program folder is no longer there
};
int SaveMenuFile(bool overChanges = false);
// What the load found, for the checks of later saves: the stamp of the file
// read (taken when it was opened) and the checksum of its bytes; or that no
// file could be read, and what the name was then (Missing: a new file).
void NoteMenuFileRead(const DosFileStamp& stamp, uint32_t checksum);
void NoteMenuFileNotRead(DosNameKind kind);
// After a failed save: the name that stood in the way (its lock file or
// backup's name taken by a folder, a device or a link), or nullptr.
const char* SaveObstacle();
// The message of a failed save's result (SaveFailed and the ones below
// SaveNotRead): "Unable to save menu file NAME: the disk is full" and the like.
void DescribeSaveFailure(int result, char* out, size_t size);
// "NAME is a folder" and the like: why a file that is there was not read.
void DescribeUnreadMenuFile(char* out, size_t size);
// What stands at a menu file's name that is no file to read: "is a folder",
// "is a link out of the program folder or to nowhere", "is not a plain
// file"; nullptr for a file or nothing.
const char* NotAMenuFileText(DosNameKind kind);

// ---- Details of the file format -------------------------------------------
// Menu records nested deeper than this (the root is level 1) make a file
// damaged; WriteMenu refuses such a tree, so every file it writes reads back.
constexpr int MaxMenuDepth = 200;
// The longest texts the reader keeps (longer ones are cut to these).
constexpr int MaxNameText = 31;      // names, passwords, titles
constexpr int MaxInfoText = 81;      // descriptions
constexpr int MaxCommandText = 97;   // command lines

// Reads a coded line into a 32-byte buffer: 0, or -1 when the line is not a
// whole line of comma-separated hex numbers holding a length of at most 31
// followed by at least that many numbers.
int ReadCodedFieldChecked(char* buffer, FILE* file);
// The same check and decoding of a coded line already read (CR LF removed).
int DecodeCodedLine(const char* line, char* buffer);
// The coded line of a text (without CR LF), in a buffer of the coder's that
// the next call overwrites.
const char* EncodeCodedLine(const char* text);
// The same into out (room for MaxCodedLine bytes, no NUL added); the end of
// what was put there.
constexpr int MaxCodedLine = 2 + MaxNameText * 3;
char* EncodeCodedText(const char* text, char* out);
// The backup name of a menu file: the name cut at its first full stop, then
// ".BAK" (out holds at least 17 bytes).
void BackupFileName(const char* menuFileName, char* out);
