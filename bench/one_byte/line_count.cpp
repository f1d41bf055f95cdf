// The floor of the run-mode start at a big menu: a static process that reads
// the whole menu file (LOCAL.MNU in its folder), counts its lines and writes
// the count and an x to the terminal, then waits to be stopped.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main() {
  static char block[1 << 16];
  int fd = open("LOCAL.MNU", O_RDONLY);
  if (fd < 0) return 1;
  long lines = 0;
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) {
    for (const char* p = block; (p = static_cast<const char*>(memchr(p, '\n', size_t(block + n - p))));
         ++p)
      ++lines;
  }
  close(fd);
  char text[32];
  int length = snprintf(text, sizeof text, "%ld x", lines);
  if (write(1, text, size_t(length)) != length) return 1;
  pause();
  return 0;
}
