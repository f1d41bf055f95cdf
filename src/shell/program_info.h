// The host switches --help and --version: answered on standard output before
// the emulated PC touches the terminal.
#pragma once

// The program's version, also the package's (the build reads it from here).
constexpr const char QuinmoxVersion[] = "2.00";

// When an argument is --help or --version: prints the answer and returns the
// exit status (0, or 1 when standard output could not be written). Otherwise
// returns -1 and prints nothing.
int AnswerInfoSwitch(int argc, char** argv);
