// The static stand-in for quinmox in the station round-trip benchmark: the
// least a program can do in its place. It reads and deletes the station's
// launch batch file as a start does, draws the first frame (the bytes of
// STANDIN.FRM, which the benchmark took from the program's own first frame;
// one byte without it), waits for a key, then writes the launch batch file
// under a name of its own and renames it into place, as a launch does, and
// ends with status 0 so that the start script runs it.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main() {
  char state[512];
  int fd = open("LOCAL.BAT", O_RDONLY);
  if (fd >= 0) {
    if (read(fd, state, sizeof state) < 0) return 1;
    close(fd);
    unlink("LOCAL.BAT");
  }
  static char frame[1 << 16] = "x";
  ssize_t size = 1;
  fd = open("STANDIN.FRM", O_RDONLY);
  if (fd >= 0) {
    size = read(fd, frame, sizeof frame);
    close(fd);
  }
  char key;
  if (size <= 0 || write(1, frame, size_t(size)) != size || read(0, &key, 1) != 1) return 1;
  static const char batch[] = "REM \r\nREM 0\r\nREM 0\r\ntrue\r\nC:\r\nCD C:\\\r\nMENU.BAT\r\n";
  fd = open("STANDIN.$$$", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write(fd, batch, sizeof batch - 1) != sizeof batch - 1 || close(fd) != 0) return 1;
  return rename("STANDIN.$$$", "LOCAL.BAT") == 0 ? 0 : 1;
}
