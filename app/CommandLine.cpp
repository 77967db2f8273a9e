#include "app/CommandLine.h"

#include <cstdlib>

namespace app {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lumo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "lumo";
  return "lumo-data";
}

std::string Usage() {
  return "usage: lumo [options]\n"
         "  --data-dir DIR    the player's data folder (default: " + DefaultDataDir().string() + ")\n"
         "  --config FILE     deployment settings (default: config/lumo.json)\n"
         "  --headless        run without video\n"
         "  --script FILE|-   with --headless: run the driver commands of FILE (- for standard input)\n"
         "  --set KEY=VALUE   override one setting of the config file (repeatable)\n"
         "  --help            show this text\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--data-dir") {
      auto v = value();
      if (!v) return std::nullopt;
      options.dataDir = *v;
    } else if (arg == "--config") {
      auto v = value();
      if (!v) return std::nullopt;
      options.configFile = *v;
    } else if (arg == "--script") {
      auto v = value();
      if (!v) return std::nullopt;
      options.script = *v;
    } else if (arg == "--set") {
      auto v = value();
      if (!v) return std::nullopt;
      size_t eq = v->find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--set needs KEY=VALUE";
        return std::nullopt;
      }
      options.settings.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else {
      error = "unknown option: " + arg;
      return std::nullopt;
    }
  }
  if (options.script && !options.headless) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
  return options;
}

}  // namespace app
