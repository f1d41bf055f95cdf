// The answers to --help and --version. No switch of the program itself
// begins with two dashes, so these two never change how a station starts.
#include "shell/program_info.h"
#include <cstdio>
#include <cstring>

namespace {

// Answers an information switch and hands main the exit status. The argument scan picks the text,
// Print writes it, and its 0 or 1 travels back through the scan; main boots the terminal only on a
// negative result.
const char HelpText[] =
    "Usage: quinmox [-NOEDIT] [-NORETURN] [-MNAME.MNU] [-BNAME]\n"
    "A full-screen text-mode menu shell for stations that share one program folder.\n"
    "\n"
    "  -NOEDIT      run mode: walk the menus and launch command items\n"
    "               (without it the same screen edits the menu file)\n"
    "  -NORETURN    the launch batch file gets no lines back into the menu\n"
    "  -MNAME.MNU   the menu file (default: the station name with .MNU);\n"
    "               a plain file name of the program folder\n"
    "  -BNAME       the start batch file named in the launch file (default MENU.BAT)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Switches take any case and count by their first letters (-NOE, -NOR).\n"
    "The station name comes from the QUINMOX environment variable (default LOCAL).\n"
    "The program folder is the folder of the quinmox command as invoked (a symbolic\n"
    "link there makes it the program folder); menu and launch files live there.\n"
    "Exit status: 0 a command item was launched, 1 Alt+X ended edit mode,\n"
    "2 a refused start. Stations run it through quinmox-station(1).\n"
    "See quinmox(1), quinmox-mnu(5) and quinmox-bat(5).\n";

int Print(const char* text) {
  fputs(text, stdout);
  // Output is buffered, so a write error may surface only at the flush; ferror also catches one
  // that fputs met earlier.
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fputs("quinmox: cannot write to standard output\n", stderr);
  return 1;
}

}  // namespace

int AnswerInfoSwitch(int argc, char** argv) {
  // Skips the program name; the first match wins, so "--version --help" prints the version alone.
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (strcmp(argv[i], "--help") == 0) return Print(HelpText);
    if (strcmp(argv[i], "--version") == 0) {
      char text[64];
      // With 2.00 this makes 13 characters, newline included; a longer version would be cut to
      // fit.
      snprintf(text, sizeof text, "quinmox %s\n", QuinmoxVersion);
      return Print(text);
    }
  }
  // Cannot be mistaken for a status, since Print returns 0 or 1.
  return -1;
}
