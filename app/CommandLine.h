#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Runtime.h"

namespace app {

struct Options {
  std::filesystem::path dataDir;
  std::filesystem::path configFile;
  bool headless = false;
  std::optional<std::string> script;                    // a file, or "-" for standard input
  std::optional<engine::ScreenSize> window;             // --window WxH; headless, the screen size
  bool fps = false;                                     // the frame-time overlay
  int frames = 0;                                       // quit after that many frames (0: never)
  std::optional<std::filesystem::path> screenshot;      // with --headless
  std::optional<std::filesystem::path> previewPackage;  // a level package opened onto the board
  bool help = false;
  std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
};

// Parses the command line; on a mistake returns nothing and fills error.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();
// $XDG_DATA_HOME/lumo, else ~/.local/share/lumo, else ./lumo-data.
std::filesystem::path DefaultDataDir();

}  // namespace app
