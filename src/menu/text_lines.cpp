// ReadWholeLine, WriteLine and CutTail: lines of text ended by CR LF; the block
// that every text file is read through.
#include "menu/text_lines.h"
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "menu/text_copy.h"
#include "platform/pc.h"

LinePlace ReadPlace;

namespace {

// The unused bytes are Data[ReadPlace.Pos..End). The LFs among them are
// found a piece of the block at a time in one pass rather than one search a
// line: those of Data[Pos..ScannedTo) are ReadPlace.At[Next..Count).
struct InputBlock {
  FILE* File;
  size_t Want;        // bytes asked of the stream at a time
  size_t End;
  size_t ScannedTo;
  bool AtEnd;
  char Data[1 << 16];
};
InputBlock Input;
constexpr size_t EndsPiece = sizeof ReadPlace.At / sizeof ReadPlace.At[0];
static_assert(sizeof Input.Data <= 1 << 16, "an offset in the block fits in the list of LFs");

// After the reading place moved other than by a line found, or the bytes moved.
void ForgetEnds() {
  ReadPlace.Next = ReadPlace.Count = 0;
  Input.ScannedTo = ReadPlace.Pos;
}

#ifdef __SSE2__
// A bit for each LF among the 64 bytes at p.
inline uint64_t LfBits(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
  }
  return bits;
}
#endif

// The LFs of the next piece after the bytes searched; all found ones are used.
void FindEnds() {
  size_t from = Input.ScannedTo;
  size_t to = Input.End - from < EndsPiece ? Input.End : from + EndsPiece;
  unsigned k = 0;
  size_t i = from;
#ifdef __SSE2__
  for (; i + 64 <= to; i += 64) {
    for (uint64_t bits = LfBits(Input.Data + i); bits; bits &= bits - 1)
      ReadPlace.At[k++] = uint16_t(i + size_t(__builtin_ctzll(bits)));
  }
  for (; i < to; ++i) {
    if (Input.Data[i] == '\n') ReadPlace.At[k++] = uint16_t(i);
  }
#else
  for (const char* p = Input.Data + i;
       (p = static_cast<const char*>(memchr(p, '\n', size_t(Input.Data + to - p)))); ++p)
    ReadPlace.At[k++] = uint16_t(p - Input.Data);
#endif
  ReadPlace.Next = 0;
  ReadPlace.Count = k;
  Input.ScannedTo = to;
}

// The checksum of a file's bytes from its start, each byte counted once
// however often the blocks read it again.
struct FileSum {
  ByteSum Sum;
  long SummedTo;   // bytes counted so far
  long At;         // file position of the block's next fread
};
FileSum Summed;

void SumRead(const char* data, size_t n) {
  long end = Summed.At + long(n);
  if (Summed.At <= Summed.SummedTo && end > Summed.SummedTo) {
    AddToByteSum(&Summed.Sum, data + (Summed.SummedTo - Summed.At), size_t(end - Summed.SummedTo));
    Summed.SummedTo = end;
  }
  Summed.At = end;
}

void StartBlock(FILE* file, size_t want) {
  Input.File = file;
  long at = ftell(file);
  Input.Want = at >= 0 ? want : 1;
  if (at == 0) Summed = {StartByteSum(ChecksumStart), 0, 0};
  Summed.At = at;
  ReadPlace.Block = Input.Data;
  ReadPlace.Pos = Input.End = 0;
  Input.AtEnd = ReadPlace.HoldsNul = false;
  ForgetEnds();
}

// The unused bytes moved to the block's start.
void Compact() {
  size_t left = Input.End - ReadPlace.Pos;
  memmove(Input.Data, Input.Data + ReadPlace.Pos, left);
  ReadPlace.Pos = 0;
  Input.End = left;
  ForgetEnds();
  if (ReadPlace.HoldsNul) ReadPlace.HoldsNul = memchr(Input.Data, 0, left) != nullptr;
}

// Adds bytes after the unused ones, moving them to the block's start only
// when the block has no room left after them, so that the lines taken since
// the last HoldLines stay where they are; false at the end.
bool Refill() {
  if (Input.AtEnd) return false;
  if (Input.End == sizeof Input.Data) Compact();
  size_t room = sizeof Input.Data - Input.End;
  size_t asked = room < Input.Want ? room : Input.Want;
  size_t n = fread(Input.Data + Input.End, 1, asked, Input.File);
  if (Summed.At >= 0) SumRead(Input.Data + Input.End, n);
  if (!ReadPlace.HoldsNul) ReadPlace.HoldsNul = memchr(Input.Data + Input.End, 0, n) != nullptr;
  Input.End += n;
  Input.AtEnd = n < asked;   // fread stops short only at the end or on an error
  return n > 0;
}

// Whether the unused bytes hold as much of the next line as may be taken.
// Read one byte at a time, they end at the first LF.
bool LineInBlock(size_t most) {
  size_t left = Input.End - ReadPlace.Pos;
  return left >= most || (Input.Want == 1 && left > 0 && Input.Data[Input.End - 1] == '\n');
}

}  // namespace

void BeginLines(FILE* file) { StartBlock(file, sizeof Input.Data); }

void HoldLines(size_t bytes) {
  if (Input.End - ReadPlace.Pos >= bytes || Input.AtEnd) return;
  Compact();
  if (Input.Want > 1) Refill();
}

void EndLines() {
  if (Input.End > ReadPlace.Pos) fseek(Input.File, -long(Input.End - ReadPlace.Pos), SEEK_CUR);
  ReadPlace.Pos = Input.End = 0;
  ForgetEnds();
}

TextLine NextTextLine(int most) {
  size_t limit = most < 1 ? 0 : size_t(most);
  if (limit > sizeof Input.Data) limit = sizeof Input.Data;
  while (!LineInBlock(limit) && Refill()) {}
  size_t left = Input.End - ReadPlace.Pos;
  size_t scan = left < limit ? left : limit;
  char* text = Input.Data + ReadPlace.Pos;
  const char* lf = static_cast<const char*>(memchr(text, '\n', scan));
  size_t n = lf ? size_t(lf - text) + 1 : scan;
  ReadPlace.Pos += n;
  ForgetEnds();
  if (n == 0) return {text, -1, false, false};
  return {text, int(n), lf != nullptr, ReadPlace.HoldsNul && memchr(text, 0, n) != nullptr};
}

char* WholeLineText(TextLine line, size_t* length) {
  if (!line.EndsInLf || line.HoldsNul) return nullptr;
  size_t kept = line.Length >= 2 ? size_t(line.Length) - 2 : 0;
  line.Text[kept] = 0;
  *length = kept;
  return line.Text;
}

// A line whose LF is in the block is taken there, whether or not the block
// holds `most` bytes; the others go through NextTextLine, which reads more.
char* FindWholeLine(int most, size_t* length, TextLine* line) {
  if (most > 0) {
    while (ReadPlace.Next == ReadPlace.Count && Input.ScannedTo < Input.End &&
           Input.ScannedTo - ReadPlace.Pos < size_t(most))
      FindEnds();
    size_t n = ReadPlace.Next < ReadPlace.Count ? FoundLineBytes() : 0;
    if (n && n <= size_t(most) && !(ReadPlace.HoldsNul && memchr(ReadPlace.Block + ReadPlace.Pos, 0, n)))
      return TakeWholeLine(n, length);
  }
  *line = NextTextLine(most);
  return WholeLineText(*line, length);
}

int NextTextByte() {
  ForgetEnds();
  if (ReadPlace.Pos == Input.End && !Refill()) return EOF;
  return (unsigned char)Input.Data[ReadPlace.Pos++];
}

namespace {

// Each lane step is a bijection of the lane, so a change of one word always
// changes its lane; the rotation carries high bits down for the next word.
constexpr uint64_t SumFactor = 0x9E3779B97F4A7C15ull;

inline uint64_t SumStep(uint64_t lane, uint64_t word) {
  lane = (lane ^ word) * SumFactor;
  return (lane << 31) | (lane >> 33);
}

inline uint64_t Word(const unsigned char* bytes) {
  uint64_t w;
  memcpy(&w, bytes, sizeof w);
  return w;
}

void SumGroups(uint64_t* lanes, const unsigned char* bytes, size_t groups) {
  uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
  for (; groups > 0; --groups, bytes += 32) {
    a = SumStep(a, Word(bytes));
    b = SumStep(b, Word(bytes + 8));
    c = SumStep(c, Word(bytes + 16));
    d = SumStep(d, Word(bytes + 24));
  }
  lanes[0] = a, lanes[1] = b, lanes[2] = c, lanes[3] = d;
}

inline uint64_t Mixed(uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDull;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53ull;
  return v ^ (v >> 33);
}

}  // namespace

ByteSum StartByteSum(uint32_t seed) {
  ByteSum sum = {};
  for (int i = 0; i < 4; ++i) sum.Lanes[i] = Mixed(seed + uint64_t(i) * SumFactor);
  return sum;
}

void AddToByteSum(ByteSum* sum, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  size_t held = sum->Length % 32;
  sum->Length += size;
  if (held) {
    size_t take = size < 32 - held ? size : 32 - held;
    memcpy(sum->Held + held, bytes, take);
    bytes += take;
    size -= take;
    if (held + take < 32) return;
    SumGroups(sum->Lanes, sum->Held, 1);
  }
  SumGroups(sum->Lanes, bytes, size / 32);
  memcpy(sum->Held, bytes + size / 32 * 32, size % 32);
}

// The bytes held last, padded with zeros, and the length tell apart pieces
// that end in zero bytes.
uint32_t ByteSumValue(const ByteSum& sum) {
  uint64_t lanes[4] = {sum.Lanes[0], sum.Lanes[1], sum.Lanes[2], sum.Lanes[3]};
  if (size_t held = sum.Length % 32) {
    unsigned char last[32] = {};
    memcpy(last, sum.Held, held);
    SumGroups(lanes, last, 1);
  }
  uint64_t v = Mixed(sum.Length);
  for (uint64_t lane : lanes) v = Mixed(v ^ lane);
  return uint32_t(v ^ (v >> 32));
}

uint32_t ChecksumBytes(uint32_t seed, const void* data, size_t size) {
  ByteSum sum = StartByteSum(seed);
  AddToByteSum(&sum, data, size);
  return ByteSumValue(sum);
}

uint32_t LinesChecksum() { return ByteSumValue(Summed.Sum); }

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
