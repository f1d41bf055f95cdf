// Short texts copied without a call: most texts of a menu are a few dozen
// bytes, too few for a call to memcpy to pay.
#pragma once
#include <cstddef>
#include <cstring>

// The n bytes as two pieces of one size that overlap, both within the text.
template <size_t Size>
inline void CopyPieces(char* to, const char* from, size_t n) {
  char head[Size], tail[Size];
  memcpy(head, from, Size);
  memcpy(tail, from + n - Size, Size);
  memcpy(to, head, Size);
  memcpy(to + n - Size, tail, Size);
}

inline void CopyText(char* to, const char* from, size_t n) {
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
