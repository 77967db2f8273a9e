#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/lumo-pack/PackLevels.h"

namespace pack {

struct CommandLine {
  PackOptions options;
  bool help = false;
};

// Parses lumo-pack's arguments (without the program name); on a mistake returns nothing and says
// why in error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace pack
