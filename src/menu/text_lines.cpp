// ReadWholeLine, WriteLine and CutTail: lines of text ended by CR LF; the block
// that every text file is read through.
#include "menu/text_lines.h"
#include <cstring>
#include "platform/pc.h"

namespace {

struct InputBlock {
  FILE* File;
  size_t Want;        // bytes asked of the stream at a time
  size_t Pos, End;    // the unused bytes are Data[Pos..End)
  bool AtEnd;
  bool HoldsNul;      // a NUL byte among the unused bytes
  char Data[1 << 16];
};
InputBlock Input;

// The checksum of a file's bytes from its start, each byte counted once
// however often the blocks read it again.
struct FileSum {
  uint32_t Sum;
  long SummedTo;   // bytes counted so far
  long At;         // file position of the block's next fread
};
FileSum Summed;

void SumRead(const char* data, size_t n) {
  long end = Summed.At + long(n);
  if (Summed.At <= Summed.SummedTo && end > Summed.SummedTo) {
    Summed.Sum = ChecksumBytes(Summed.Sum, data + (Summed.SummedTo - Summed.At), size_t(end - Summed.SummedTo));
    Summed.SummedTo = end;
  }
  Summed.At = end;
}

void StartBlock(FILE* file, size_t want) {
  Input.File = file;
  long at = ftell(file);
  Input.Want = at >= 0 ? want : 1;
  if (at == 0) Summed = {ChecksumStart, 0, 0};
  Summed.At = at;
  Input.Pos = Input.End = 0;
  Input.AtEnd = Input.HoldsNul = false;
}

// Keeps the unused bytes and adds more after them; false at the end.
bool Refill() {
  if (Input.AtEnd) return false;
  size_t left = Input.End - Input.Pos;
  memmove(Input.Data, Input.Data + Input.Pos, left);
  Input.Pos = 0;
  size_t room = sizeof Input.Data - left;
  size_t asked = room < Input.Want ? room : Input.Want;
  size_t n = fread(Input.Data + left, 1, asked, Input.File);
  if (Summed.At >= 0) SumRead(Input.Data + left, n);
  Input.End = left + n;
  Input.AtEnd = n < asked;   // fread stops short only at the end or on an error
  Input.HoldsNul = memchr(Input.Data, 0, Input.End) != nullptr;
  return n > 0;
}

// Whether the unused bytes hold as much of the next line as may be taken.
// Read one byte at a time, they end at the first LF.
bool LineInBlock(size_t most) {
  size_t left = Input.End - Input.Pos;
  return left >= most || (Input.Want == 1 && left > 0 && Input.Data[Input.End - 1] == '\n');
}

}  // namespace

void BeginLines(FILE* file) { StartBlock(file, sizeof Input.Data); }

void EndLines() {
  if (Input.End > Input.Pos) fseek(Input.File, -long(Input.End - Input.Pos), SEEK_CUR);
  Input.Pos = Input.End = 0;
}

TextLine NextTextLine(int most) {
  size_t limit = most < 1 ? 0 : size_t(most);
  if (limit > sizeof Input.Data) limit = sizeof Input.Data;
  while (!LineInBlock(limit) && Refill()) {}
  size_t left = Input.End - Input.Pos;
  size_t scan = left < limit ? left : limit;
  char* text = Input.Data + Input.Pos;
  const char* lf = static_cast<const char*>(memchr(text, '\n', scan));
  size_t n = lf ? size_t(lf - text) + 1 : scan;
  Input.Pos += n;
  if (n == 0) return {text, -1, false, false};
  return {text, int(n), lf != nullptr, Input.HoldsNul && memchr(text, 0, n) != nullptr};
}

char* WholeLineText(TextLine line, size_t* length) {
  if (!line.EndsInLf || line.HoldsNul) return nullptr;
  size_t kept = line.Length >= 2 ? size_t(line.Length) - 2 : 0;
  line.Text[kept] = 0;
  *length = kept;
  return line.Text;
}

int NextTextByte() {
  if (Input.Pos == Input.End && !Refill()) return EOF;
  return (unsigned char)Input.Data[Input.Pos++];
}

uint32_t ChecksumBytes(uint32_t sum, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 16777619u;
  return sum;
}

uint32_t LinesChecksum() { return Summed.Sum; }

TextLine ReadTextLine(char* buffer, int size, FILE* file) {
  if (size < 1) return {buffer, -1, false, false};
  StartBlock(file, size_t(size - 1));
  TextLine line = NextTextLine(size - 1);
  size_t n = line.Length > 0 ? size_t(line.Length) : 0;
  memcpy(buffer, line.Text, n);
  buffer[n] = 0;
  EndLines();
  line.Text = buffer;
  return line;
}

int16_t CutTail(char* text, int16_t n) {
  size_t length = strlen(text);
  size_t cut = n < 0 ? 0 : (length < size_t(n) ? length : size_t(n));
  memset(text + length - cut, 0, cut);
  return int16_t(cut);
}

bool ReadWholeLine(char* buffer, int size, FILE* file) {
  TextLine line = ReadTextLine(buffer, size, file);
  CutTail(buffer, 2);   // a line holding NUL loses two characters before it
  return line.EndsInLf && !line.HoldsNul;
}

int WriteLine(const char* text, FILE* file) {
  size_t length = strlen(text);
  if (fwrite(text, 1, length, file) != length) return -1;
  if (fwrite("\r\n", 1, 2, file) != 2) return -1;
  return 0;
}

namespace {

// The first blocks of a file go out smaller, so that its write-back starts
// early; later ones fill the whole block, for fewer writes.
constexpr size_t FirstBlock = 1 << 18;

struct OutputBlock {
  FILE* File;
  size_t Used;
  size_t Full;   // the size the block goes out at
  bool Failed;
  char Data[1 << 20];
};
OutputBlock Output;

void WriteOut(const char* data, size_t n) {
  if (!Output.Failed && n && fwrite(data, 1, n, Output.File) != n) Output.Failed = true;
}

void WriteBlock() {
  WriteOut(Output.Data, Output.Used);
  Output.Used = 0;
}

// A full block goes out and starts on its way to disk while the next is
// built, so that the flush at the end of a save has little left to wait for.
void WriteFullBlock() {
  WriteBlock();
  if (Output.Full < sizeof Output.Data) Output.Full *= 2;
  if (!Output.Failed && DosStartWriteBack(Output.File) != 0) Output.Failed = true;
}

}  // namespace

void BeginOutput(FILE* file) {
  Output.File = file;
  Output.Used = 0;
  Output.Full = FirstBlock;
  Output.Failed = false;
}

char* LinesRoom(size_t most) {
  if (Output.Used + most > Output.Full) WriteFullBlock();
  return most <= sizeof Output.Data ? Output.Data + Output.Used : nullptr;
}

void LinesBuilt(char* end) { Output.Used = size_t(end - Output.Data); }

void PutLine(const char* text, size_t length) {
  char* room = LinesRoom(length + 2);
  if (!room) {
    WriteOut(text, length);
    WriteOut("\r\n", 2);
    return;
  }
  memcpy(room, text, length);
  LinesBuilt(LineEndAt(room + length));
}

namespace {

// The n bytes of a short text copied without a call: two pieces of one
// size that overlap, both within the text.
template <size_t Size>
void CopyPieces(char* to, const char* from, size_t n) {
  char head[Size], tail[Size];
  memcpy(head, from, Size);
  memcpy(tail, from + n - Size, Size);
  memcpy(to, head, Size);
  memcpy(to + n - Size, tail, Size);
}

void CopyText(char* to, const char* from, size_t n) {
  if (n > 32) {
    memcpy(to, from, n);
  } else if (n >= 16) {
    CopyPieces<16>(to, from, n);
  } else if (n >= 8) {
    CopyPieces<8>(to, from, n);
  } else if (n >= 4) {
    CopyPieces<4>(to, from, n);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// Texts are short: one pass finds the end.
char* TextLineAt(char* at, const char* text, size_t most) {
  size_t n = size_t(strchrnul(text, '\n') - text);
  if (n > most) n = most;
  CopyText(at, text, n);
  return LineEndAt(at + n);
}

void PutTextLine(const char* text, size_t most) {
  char* room = LinesRoom(most + 2);
  if (room) {
    LinesBuilt(TextLineAt(room, text, most));
    return;
  }
  size_t n = strnlen(text, most);
  const char* lf = static_cast<const char*>(memchr(text, '\n', n));
  PutLine(text, lf ? size_t(lf - text) : n);
}

// Colours and places are mostly two digits.
char* LongNumberLineAt(char* at, long value) {
  unsigned long v = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
  if (value < 0) *at++ = '-';
  if (v < 100) {
    if (v >= 10) *at++ = char('0' + v / 10);
    *at = char('0' + v % 10);
    return LineEndAt(at + 1);
  }
  int digits = 1;
  for (unsigned long rest = v; rest >= 10; rest /= 10) ++digits;
  for (int i = digits - 1; i >= 0; --i, v /= 10) at[i] = char('0' + v % 10);
  return LineEndAt(at + digits);
}

void PutNumberLine(long value) { LinesBuilt(NumberLineAt(LinesRoom(NumberLineMost), value)); }

int EndOutput() {
  WriteBlock();
  return Output.Failed ? -1 : 0;
}
