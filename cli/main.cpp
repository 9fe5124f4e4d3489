/*
 * Hands every argument after the program name to RunCli and exits with its status.
 */
#include <iostream>

#include "cli/cli.h"
#include "platform/jpeg_codec.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tempoink::WarnIfJpegMemoryHooksInactive(std::cerr);
  return tempoink::RunCli(args, std::cout, std::cerr);
}
