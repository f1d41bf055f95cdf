// The static stand-in for quinmox in the station round-trip benchmark: the
// least a program can do in its place. It reads and deletes the station's
// launch batch file as a start does, writes one byte (its frame), waits for
// a key, then writes the launch batch file under a name of its own and
// renames it into place, as a launch does, and ends with status 0 so that
// the start script runs it.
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
  char key;
  if (write(1, "x", 1) != 1 || read(0, &key, 1) != 1) return 1;
  static const char batch[] = "REM \r\nREM 0\r\nREM 0\r\ntrue\r\nC:\r\nCD C:\\\r\nMENU.BAT\r\n";
  fd = open("STANDIN.$$$", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write(fd, batch, sizeof batch - 1) != sizeof batch - 1 || close(fd) != 0) return 1;
  return rename("STANDIN.$$$", "LOCAL.BAT") == 0 ? 0 : 1;
}
