// The emulated PC as the program sees it: memory, BIOS, DOS, mouse driver and
// speaker services. Every service keeps its PC meaning; the backend behind it
// (host terminal or test script) is chosen once at boot and never seen here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Memory ---------------------------------------------------------------
// One megabyte of real-mode memory. A far address is segment:offset.
uint8_t* FarPtr(uint16_t segment, uint16_t offset);
uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
// Asks the host to back the whole 2 MB pieces of a large heap block with
// large pages, so that filling it costs a few page faults (a big menu tree).
void PcAdviseLargePages(void* block, size_t size);

// BIOS data area words and bytes (segment 0x0040) the toolkit reads.
constexpr uint16_t BiosDataSeg = 0x0040;
constexpr uint16_t BdaEquipment = 0x0010;    // word, equipment list (int 0x11)
constexpr uint16_t BdaKbdHead = 0x001A;      // word, keyboard buffer head offset
constexpr uint16_t BdaKbdTail = 0x001C;      // word, keyboard buffer tail offset
constexpr uint16_t BdaKbdBuffer = 0x001E;    // 16 slots of (character, scan code)
constexpr uint16_t BdaKbdBufferEnd = 0x003E; // one past the last slot
constexpr uint16_t BdaScreenCols = 0x004A;   // word, screen columns
constexpr uint16_t BdaPageOffset = 0x004E;   // word, start offset of active page
constexpr uint16_t BdaScreenRows = 0x0084;   // byte, screen rows minus one

// ---- BIOS video services (interrupt 0x10) --------------------------------
void BiosSetCursorShape(uint8_t start, uint8_t end);                // fn 0x01
void BiosSetCursorPos(uint8_t page, uint8_t row, uint8_t column);   // fn 0x02
void BiosReadCursor(uint8_t page, uint8_t* start, uint8_t* end,     // fn 0x03
                    uint8_t* row, uint8_t* column);
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                  uint8_t bottom, uint8_t right);                    // fn 0x06
void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right);                  // fn 0x07
void BiosWriteCharRepeat(uint8_t page, uint8_t ch, uint8_t attr,
                         uint16_t count);                            // fn 0x09
void BiosGetVideoMode(uint8_t* mode, uint8_t* columns, uint8_t* page); // fn 0x0F
void BiosSetBlink(uint8_t mode);                // fn 0x10, AL 0x03: 0 bright bg, 1 blink
uint8_t BiosEgaInfo(uint8_t bl);                // fn 0x12: returns BL after the call
uint16_t BiosEquipment();                       // interrupt 0x11
// Not a BIOS service: the cell the user's attention is on (a menu's
// highlighted entry, a list's bar), 0-based. Screen readers follow the
// terminal's cursor, so the backend rests it there while the PC cursor is
// hidden; the PC's cursor and screen stay as they are.
void PcSetFocus(uint8_t row, uint8_t column);

// ---- Keyboard and DOS console ---------------------------------------------
// Console input without echo (DOS fn 0x07): waits; an extended key gives 0,
// then its scan code on the next call.
uint8_t DosConsoleInput();
// Input status (DOS fn 0x0B): nonzero when a character is waiting. Also the
// place where a pending Ctrl-Break reaches the installed handler. Never spins:
// repeated calls that find nothing wait briefly for host input.
int DosInputStatus();
// Not a DOS service: takes the host input that has come into the BIOS
// buffer without waiting, for a count of the keys typed ahead. Not a status
// call of the idle rule, so the program's next one still looks at once.
void PcTakeTypedAhead();

// ---- DOS services (interrupt 0x21) -----------------------------------------
uint16_t DosVersion();                           // fn 0x30: low byte major, high minor
using BreakHandler = int (*)();                  // returns nonzero to continue
void DosSetBreakHandler(BreakHandler handler);   // interrupt 0x23 vector
int DosSelectDrive(int drive);                   // 0 = A; returns 0 or -1
int DosChangeDir(const char* path);              // returns 0 or -1
const char* DosGetEnv(const char* name);         // value or nullptr
// Not a DOS service: the host folder behind the current DOS directory as PC
// text (code page 437), for messages that tell where files were looked for.
const char* PcHostCurrentDir();

// Files by DOS name, looked up without regard to case in the current DOS
// directory; a new file gets the upper-cased name. Modes as for fopen. Close
// with DosCloseFile: files still open when the process ends are closed then.
FILE* DosOpenFile(const char* name, const char* mode);
int DosCloseFile(FILE* file);                    // 0, or -1 when data was lost
int DosCommitFile(FILE* file);                   // fn 0x68: flush to disk; 0 or -1
// Not a DOS service: the folder `dir` (a DOS path, "" for the current one)
// flushed to disk, so the names its renames gave stay after a power cut.
// 0, or -1 (a file system that cannot flush a folder gives 0).
int DosCommitFolder(const char* dir);
// Not a DOS service: what has been written to the file goes to the host,
// which starts putting it on disk without waiting for that, so a later
// DosCommitFile has less to wait for. 0, or -1 when it could not be written.
int DosStartWriteBack(FILE* file);
int DosDeleteFile(const char* name);             // 0 or -1
// Replaces `to` (a link there is replaced itself, never what it leads to).
// 0, or -1 (error 2 when `from` is missing).
int DosRenameFile(const char* from, const char* to);
int DosFileExists(const char* name);
// Get file attributes (fn 0x43, AL 0): DosAttrDirectory for a folder,
// DosAttrArchive for an ordinary file, -1 when the name leads to neither.
constexpr int DosAttrDirectory = 0x10, DosAttrArchive = 0x20;
int DosFileAttributes(const char* name);
// Whether DOS allows the character in a file name: printable ASCII except
// the separators, wildcards and reserved marks \ / : * ? < > | " + = , ; [ ].
// The full stop is one of them; where it may stand is the name's own rule.
bool DosNameChar(unsigned char c);
// Create unique file (fn 0x5A): a new file in the folder `dir` (a DOS path
// ending in a backslash, or "" for the current folder) under a name no other
// file has, on this machine or another that shares the folder: eight random
// hexadecimal digits and the extension .$$$, created exclusively. The full
// name goes to `name` (at least strlen(dir) + 13 bytes; empty on failure).
// Open for "wb", readable and writable by its maker alone: a launch batch
// file that nobody else may change between its writing and its running.
FILE* DosCreateUniqueFile(const char* dir, char* name);
// Create new file (fn 0x5B): the file `name`, made exclusively (never
// through a link; in a folder others can write, exactly as it is spelled)
// and open for "wb", readable and writable by its maker alone; nullptr when
// anything is there already (error 80) or it cannot be made.
FILE* DosCreateNewFile(const char* name);
// Not a DOS service. The same for a file that takes the place of the file
// stamped `like`: it gets that file's permission bits, and its group where
// this user may give it (where not, that group's bits only as far as
// everyone had them), before anything is written to it. No `like`: the bits
// of a new file. The stream is unbuffered: write it in large pieces.
struct DosFileStamp;
// With `lock` (held), the name is one that the lock's holder has announced
// in the lock file, so that the next holder deletes the file should this
// program end before it could (a holder on this host whose process is gone).
FILE* DosCreateUniqueFileLike(const char* dir, char* name, const DosFileStamp* like, FILE* lock = nullptr);
// Record locking (fn 0x5C) around a short job: creates the lock file `name`
// when needed and locks it, waiting up to waitMs while another program holds
// it (on another machine too, where the file system shares locks). nullptr
// when the wait ran out or the file could not be made; on a file system that
// keeps no locks the job goes on unlocked. DosUnlockFile deletes the lock
// file, then closes it, so no lock file stays behind. *found (where given)
// tells whether the lock file was there already: held by another, or left
// by a program that ended while it held it. A folder that is gone is not
// waited for. The holder writes its process, user and host into the lock
// file; a wait that runs out names them (DosErrorCause), and a holder that
// takes over a lock file of a user the folder trusts whose holder on this
// host has gone deletes the unique files that one had announced
// (DosCreateUniqueFileLike).
FILE* DosLockFile(const char* name, int waitMs, bool* found = nullptr);
void DosUnlockFile(FILE* lock, const char* name);
// Not DOS services. Whether a lock held a while is still this program's: no
// other holder, and the file at `name` still the one locked, with this
// holder's mark (a file system whose server dropped the lock while the host
// was cut off may have given it to another). 1 yes, 0 no, -1 it could not be
// told. An unshared lock is always still held.
int DosLockStillHeld(FILE* lock, const char* name);
// Truename (fn 0x60): the full name of the file a name leads to, such as
// C:\MENUS\SHARED.MNU, links inside drive C: followed; for a new file, its
// folder's full name and the name. -1 when it leads outside the drive or to
// a name DOS cannot see. `out` holds at least `size` bytes.
int DosTrueName(const char* name, char* out, int size);
// Get extended error (fn 0x59): the DOS error code of the last file service
// that failed: 2 file not found, 3 path not found, 5 access denied, 0x1F
// general failure (the host could not read or tell, an I/O error), 0x50
// file exists.
constexpr int DosErrorFileNotFound = 2, DosErrorPathNotFound = 3, DosErrorAccessDenied = 5,
              DosErrorGeneralFailure = 0x1F, DosErrorFileExists = 0x50;
int DosExtendedError();
// Not DOS services. The host's reason for the last failure of a file
// service, in a few words ("the disk is full", "input/output error",
// "locked by alice (pid 1234) for 10 s"); "" when the host gave none.
const char* DosErrorCause();
// Whether drive C:'s host folder is gone (deleted, or its file system
// unmounted).
bool DosFolderGone();
// Whether that failure may have met the program folder away for a while
// (a network file system cut off: its connection lost, a stale handle, an
// I/O error; or the folder gone), so that trying again later may work.
bool DosFolderAway();

// Not DOS services. What tells one version of a file from another: the host
// file it is, its size and its time of last change (nanoseconds); and who
// may use it, for a file that takes its place; whose it is.
struct DosFileStamp {
  uint64_t Id;
  uint64_t Size;
  int64_t Time;
  uint32_t Mode;    // permission bits
  uint32_t Group;
  uint32_t Owner;
  bool Mine;        // owned by the user this program runs as
};
int DosStampOfFile(FILE* file, DosFileStamp* out);      // 0 or -1
int DosStampOfName(const char* name, DosFileStamp* out); // 0, or -1 (error 2 when missing)
// The same for the entry of exactly that name (its folder looked up, the
// name taken as it is spelled), never through a link: error 2 when there is
// none, 5 when it is no ordinary file.
int DosStampOfExactName(const char* name, DosFileStamp* out);
// A second name `to` for an existing file: a link to the same data where the
// file system allows one (no time or space whatever the size), else a copy
// with the original's access, written and flushed under a unique name in
// `dir` (as DosCreateUniqueFile names its files) and only then renamed to
// `to`, so `to` is never a part of the file. `to` is taken as it is spelled
// (a name every program makes alike, as a lock file's); with `lock`, the
// copy's unique name is one of the lock's (DosCreateUniqueFileLike).
// *stamp gets the original's stamp as it was found. 0; -1 with error 0x50
// when something is at `to` already (it is left alone), 2 when `from` is
// missing.
int DosLinkFile(const char* from, const char* to, const char* dir, DosFileStamp* stamp, FILE* lock = nullptr);
// Deletes the files in `dir` named as DosCreateUniqueFile names them that
// have not changed for `seconds`: left by a program that ended before it
// could delete them (one that is still writing keeps changing its file).
// Their age is measured against the time of last change of `clock`, a file
// in the folder that the caller has just written, never against this
// host's clock. It looks through each folder at most once a minute, in the
// listing kept since the run's start where there is one, else by reading
// the folder; without readFolder, only in a kept listing (none: it looks
// another time).
void DosDeleteStaleUnique(const char* dir, int seconds, FILE* clock, bool readFolder = true);
// What a name in the folder is, for the messages that say why a file cannot
// be used: a link counts as what it leads to, unless it leads out of the
// drive or nowhere.
enum class DosNameKind : uint8_t { Missing, File, Folder, OutsideLink, Device, Unreadable };
DosNameKind DosWhatIs(const char* name);

// Not DOS services. Whom a folder shared by several users trusts, one rule
// for the program and the start script: in a folder that users other than
// its owner may write, files of root, of the folder's owner and of the user
// this program runs as; in any other folder, every file.
struct DosFolderRights {
  bool Shared;       // users other than its owner may write it
  bool Sticky;       // only a file's owner or the folder's may rename or delete it
  uint32_t Owner;
};
// The rights of the folder that holds a DOS name: 0, or -1.
int DosFolderRightsOf(const char* name, DosFolderRights* out);
bool DosTrusts(const DosFolderRights& folder, uint32_t owner);
// Whether this user may replace or delete a file of `owner` there.
bool DosMayReplace(const DosFolderRights& folder, uint32_t owner);
// The owner of the entry a name is as the program finds it (a link itself,
// not what it leads to): 0, or -1 when there is none.
int DosOwnerOfEntry(const char* name, uint32_t* owner);
// A file the program names and makes for itself (the station state, the
// launch batch file), opened for reading: in a folder others can write
// only under exactly that name, never through a link, and only when the
// folder trusts its owner (else error 5); elsewhere as DosOpenFile finds
// it. Only its first `limit` bytes (at most 4096) are read. Close with
// DosCloseFile.
FILE* DosOpenOwnFile(const char* name, int limit);
// DosRenameFile for such a file: in a folder others can write, `to` is
// taken exactly as it is spelled, never as another spelling found there.
int DosRenameOwnFile(const char* from, const char* to);
// A user's login name for a message (control characters shown as ?), or
// "user N" where the host knows no name.
void PcUserName(uint32_t uid, char* out, int size);
// The user who held the lock file of the last DosLockFile that found one
// held by another user; empty when there was none.
const char* DosLockHolder();

struct DosFindData {
  char Name[13];          // upper-case 8.3 name
  uint32_t Size;
  uint16_t Handle;        // search state, owned by the DOS layer
};
// Ordinary files only (no directories, hidden files, or non-8.3 names),
// in the order DOS returns them. 0 when found, -1 when no (more) files.
int DosFindFirst(const char* pattern, DosFindData* found);
int DosFindNext(DosFindData* found);

// Time of day: seconds since 1970 and local broken-down time.
int32_t DosTime();
struct DosDateTime {
  int Year, Month, Day, Hour, Minute, Second, WeekDay; // Month 1-12, WeekDay 0 = Sunday
};
void DosLocalTime(int32_t time, DosDateTime* out);
// Not a DOS service: seconds on a clock that is never set (as the BIOS tick
// count runs on whatever the time of day says), for idle times.
int32_t PcUptime();

// ---- Mouse driver (interrupt 0x33) ---------------------------------------
uint16_t MouseDriverReset();                     // fn 0x21: 0xFFFF when present
uint16_t MouseDriverStatus(uint16_t* buttons);   // fn 0x00: AX, buttons in BX
void MouseDriverShow();                          // fn 0x01
void MouseDriverHide();                          // fn 0x02
void MouseDriverGetPos(uint16_t* buttons, uint16_t* x, uint16_t* y); // fn 0x03
void MouseDriverSetPos(uint16_t x, uint16_t y);  // fn 0x04
void MouseDriverSetRange(int axis, uint16_t min, uint16_t max); // fn 0x07 (0) / 0x08 (1)
using MouseHandler = void (*)(uint16_t conditions, uint16_t buttons,
                              uint16_t x, uint16_t y);
void MouseDriverSetHandler(MouseHandler handler, uint16_t mask); // fn 0x0C
void* DosGetIntVector(int n);                    // fn 0x35: nullptr when unset

// ---- Speaker ---------------------------------------------------------------
void SpeakerOn(uint16_t frequency);
void SpeakerOff();
void PcDelay(uint16_t milliseconds);

// ---- Waits on the host -----------------------------------------------------
// Not PC services. File work (a load, a save) that the host keeps waiting,
// shown: from a second after PcFileWorkBegin until PcFileWorkEnd the handler
// is called about once a second on another flow of control, with what the
// wait is for and its length so far; it may only draw into video memory,
// which is then shown. PcFileWorkEnd returns once a call running has ended.
enum class PcWaitReason : uint8_t { Folder, Lock };   // the host's files; a lock another holds
using PcWaitHandler = void (*)(PcWaitReason reason, int seconds);
void PcSetWaitHandler(PcWaitHandler handler);
void PcFileWorkBegin();
void PcFileWorkEnd();

// ---- Process ---------------------------------------------------------------
// Text for standard output, shown after the screen is given back: code
// page 437, each character as its glyph (controls too), line ends kept.
void PcWriteStdout(const char* text);
// Text for standard error; shown after the standard output text.
void PcWriteStderr(const char* text);
// Text already in UTF-8 (a document, a message that quotes one or a host
// file name), written as it is. Standard output is flushed: 0, or -1 when
// it could not be written.
int PcWriteStdoutUtf8(const char* text);
void PcWriteStderrUtf8(const char* text);
// Not a DOS service: for a command that names host files on its command
// line, one opened for reading by its host path as given; "-" is standard
// input. nullptr when it does not open. Close with DosCloseFile.
FILE* PcOpenHostFile(const char* hostPath);
// Ends the program with the status. Never returns.
[[noreturn]] void PcExitProcess(int status);
// Ends the program at once, taking no memory: the run-time abort, when the
// heap is exhausted. The text (ASCII) follows what standard output holds.
[[noreturn]] void PcAbort(const char* text, int status);
