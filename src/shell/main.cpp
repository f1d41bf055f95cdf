// Host entry point: boots the emulated PC on the terminal and runs Quinmox.
#include "platform/boot.h"
#include "shell/program_info.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  int answered = AnswerInfoSwitch(argc, argv);
  if (answered >= 0) return answered;
  int dosArgc = 0;
  char** dosArgv = nullptr;
  PcBootTerminal(argc, argv, &dosArgc, &dosArgv);
  return QuinmoxMain(dosArgc, dosArgv);
}
