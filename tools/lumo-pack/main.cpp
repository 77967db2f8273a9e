#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/lumo-pack/CommandLine.h"

int main(int argc, char** argv) {
  std::string error;
  std::optional<pack::CommandLine> line = pack::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!line) {
    std::cerr << "lumo-pack: " << error << "\n" << pack::Usage();
    return 2;
  }
  if (line->help) {
    std::cout << pack::Usage();
    return 0;
  }
  // Every input fault is reported where it is found; this only keeps one that slipped through from
  // ending the run with an abort instead of a message.
  try {
    return pack::PackLevels(line->options).ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "lumo-pack: " << error.what() << "\n";
    return 1;
  }
}
