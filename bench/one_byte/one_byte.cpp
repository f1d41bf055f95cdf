// The bare process of the start-up benchmark: writes one byte to the
// terminal and waits to be stopped. Linked statically, it is the least any
// program started there can cost.
#include <unistd.h>

int main() {
  if (write(1, "x", 1) != 1) return 1;
  pause();
  return 0;
}
