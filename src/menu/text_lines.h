// The line primitives of every text file the program reads or writes:
// lines end in CR LF, written explicitly; reading always drops two characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

int WriteLine(const char* text, FILE* file);   // 0, or -1 on a write error
int16_t CutTail(char* text, int16_t n);         // characters removed

// One line into buffer (at most size - 1 bytes kept), its last two characters
// removed whatever they are; at the end of the file the buffer is left empty.
// True only when a whole line was read: it ended in LF within size - 1 bytes
// and held no NUL byte. False for a line cut by the buffer size or by the end
// of the file, and at the end of the file.
bool ReadWholeLine(char* buffer, int size, FILE* file);

// ---- The one reader of raw lines ---------------------------------------------
// A line is the bytes up to and including the next LF, at most a given number
// of them; the rest of a longer line is left for the next read. Text points
// at its bytes in the block (NUL bytes included, LF included when it ends in
// one), which the caller may change; they stay until the next read. Length
// is -1 at the end of the file.
struct TextLine {
  char* Text;
  int Length;
  bool EndsInLf;
  bool HoldsNul;
};

// Lines are cut in place from one large block of the file in memory; what a
// reading did not use goes back to the stream at its end, so the stream is
// then just past the lines taken. A stream that cannot seek is read one byte
// at a time instead. One file is read this way at a time.
void BeginLines(FILE* file);
TextLine NextTextLine(int most);
// The lines taken after this call stay where they are (their Text valid)
// until the next HoldLines, as long as they are at most `bytes` (at most
// 32 KB) in all; one that reads ahead makes sure that many bytes are in the
// block, unless the file ends first.
void HoldLines(size_t bytes);
// The line's text if it is whole (it ends in LF within the bytes asked for
// and holds no NUL byte), its last two characters removed as ReadWholeLine
// removes them; nullptr otherwise. *length is the length of what is left.
char* WholeLineText(TextLine line, size_t* length);
// NextTextLine and WholeLineText in one; *line is set only when the result
// is nullptr (the line is not whole). Most lines are taken inline, by the
// LFs already found in the block.
inline char* NextWholeLine(int most, size_t* length, TextLine* line);
int NextTextByte();   // the next byte, or EOF
void EndLines();

// The reading place in the block and the LFs found after it, by which
// NextWholeLine takes most lines without a call; the rest of the block is
// text_lines.cpp's.
struct LinePlace {
  char* Block;
  size_t Pos;              // of the next unused byte
  unsigned Next, Count;    // the LFs found from Pos on: At[Next..Count), offsets in Block
  bool HoldsNul;           // a NUL byte may be among the unused bytes
  uint16_t At[1 << 12];
};
extern LinePlace ReadPlace;
// NextWholeLine after the LFs found: it finds more, or reads on.
char* FindWholeLine(int most, size_t* length, TextLine* line);

// The bytes of the next line, up to its LF, found.
inline size_t FoundLineBytes() { return size_t(ReadPlace.At[ReadPlace.Next]) + 1 - ReadPlace.Pos; }

// The line of n bytes found taken, as WholeLineText takes it.
inline char* TakeWholeLine(size_t n, size_t* length) {
  char* text = ReadPlace.Block + ReadPlace.Pos;
  ReadPlace.Pos += n;
  ++ReadPlace.Next;
  size_t kept = n >= 2 ? n - 2 : 0;
  text[kept] = 0;
  *length = kept;
  return text;
}

inline char* NextWholeLine(int most, size_t* length, TextLine* line) {
  if (most > 0 && ReadPlace.Next < ReadPlace.Count && !ReadPlace.HoldsNul) {
    size_t n = FoundLineBytes();
    if (n <= size_t(most)) return TakeWholeLine(n, length);
  }
  return FindWholeLine(most, length, line);
}

// A checksum of bytes taken a word at a time in four lanes, so that it
// costs little beside reading them. The bytes may come in pieces of any
// size: the same bytes give the same sum however they are cut.
// ChecksumBytes(ChecksumStart, ...) is the checksum of one piece.
struct ByteSum {
  uint64_t Lanes[4];
  uint64_t Length;               // bytes taken so far
  unsigned char Held[32];        // the last Length % 32 of them, not yet summed
};
constexpr uint32_t ChecksumStart = 2166136261u;
ByteSum StartByteSum(uint32_t seed);
void AddToByteSum(ByteSum* sum, const void* data, size_t size);
uint32_t ByteSumValue(const ByteSum& sum);
uint32_t ChecksumBytes(uint32_t seed, const void* data, size_t size);
// The checksum of the bytes the block has read from the start of the file it
// last began at the start (each byte once, however often it was read).
uint32_t LinesChecksum();

// One raw line into buffer (at most size - 1 bytes and a NUL), the stream
// left just past it.
TextLine ReadTextLine(char* buffer, int size, FILE* file);

// ---- The one writer of lines in bulk -----------------------------------------
// Lines are built in one large block that goes to the stream when it is full
// and at EndOutput, so a file of many lines costs a few writes; each full
// block written starts its write-back to disk (DosStartWriteBack). After a
// write fails nothing more is written. One file is written this way at a time.
void BeginOutput(FILE* file);
void PutLine(const char* text, size_t length);   // the text, then CR LF
// The text up to its first LF, at most `most` bytes of it, then CR LF.
void PutTextLine(const char* text, size_t most);
void PutNumberLine(long value);                  // in decimal, then CR LF
int EndOutput();   // writes what is left: 0, or -1 when a write failed

// Lines built in place: LinesRoom gives room in the block for `most` bytes
// of lines, CR LF included (nullptr when the block cannot hold that much);
// each ...At puts one line at `at` and returns its end; LinesBuilt takes the
// lines up to `end` into the block.
char* LinesRoom(size_t most);
void LinesBuilt(char* end);
inline char* LineEndAt(char* at) {
  at[0] = '\r';
  at[1] = '\n';
  return at + 2;
}
// As PutTextLine: most + 2 bytes at most.
char* TextLineAt(char* at, const char* text, size_t most);
constexpr size_t NumberLineMost = 23;   // a sign, 20 digits, CR LF
char* LongNumberLineAt(char* at, long value);
// Most numbers of a menu file are a digit: kinds, counts.
inline char* NumberLineAt(char* at, long value) {
  if (value < 0 || value > 9) return LongNumberLineAt(at, value);
  *at = char('0' + value);
  return LineEndAt(at + 1);
}
