/*
 * Turns the program's arguments into Options, or into one error text for the first mistake met. A
 * single pass fills the fields, then rules about options that exclude each other are checked, so
 * the order in which they were typed does not matter. The data folder's default is filled in last.
 * Apart from --set, which adds up, a repeated option with a value keeps the last one.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {

// A whole number from 1 to max that is all of text.
std::optional<int> ParseCount(std::string_view text, int max) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end test refuses "12px", and
  // a number too big for int sets the error.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return std::nullopt;
  return value;
}

// "540x960": whole numbers of pixels, up to 16384 each.
std::optional<engine::ScreenSize> ParseSize(std::string_view text) {
  // The split is at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for
  // the height, which ParseCount refuses.
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto width = ParseCount(text.substr(0, x), 16384), height = ParseCount(text.substr(x + 1), 16384);
  if (!width || !height) return std::nullopt;
  return engine::ScreenSize{*width, *height};
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the folder would become a relative
  // path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lumo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "lumo";
  return "lumo-data";
}

// The default folder shown is worked out from the environment, so it is the one this user would
// get.
std::string Usage() {
  return "usage: lumo [options]\n"
         "  --data-dir DIR    the player's data folder (default: " +
         DefaultDataDir().string() +
         ")\n"
         "  --config FILE     deployment settings (default: config/lumo.json)\n"
         "  --window WXH      the window's size in pixels (default: 540x960); headless, the screen's\n"
         "  --fps             show the frame time along the top of the window\n"
         "  --frames N        quit after N frames, drawn as fast as they come (for timing)\n"
         "  --headless        run without video\n"
         "  --script FILE|-   run the driver commands of FILE (- for standard input); without --headless\n"
         "                    in the window, every frame drawn as fast as it comes (for timing)\n"
         "  --screenshot FILE with --headless: run the first scene for 30 frames, write the frame as PNG\n"
         "  --preview-package FILE  open a level package file straight onto the board\n"
         "  --set KEY=VALUE   override one setting of the config file (repeatable)\n"
         "  --help            show this text\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not read it again as an option. The next argument
    // is taken whatever it looks like, which is what lets "--script -" through. With none left,
    // error is filled and the caller only has to return.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a mistake elsewhere on the line still gives an error.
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
    } else if (arg == "--window") {
      auto v = value();
      if (!v) return std::nullopt;
      options.window = ParseSize(*v);
      if (!options.window) {
        error = "--window needs WIDTHxHEIGHT in pixels, e.g. 540x960";
        return std::nullopt;
      }
    } else if (arg == "--fps") {
      options.fps = true;
    } else if (arg == "--frames") {
      auto v = value();
      if (!v) return std::nullopt;
      auto frames = ParseCount(*v, 1'000'000'000);
      if (!frames) {
        error = "--frames needs a whole number of frames, at least 1";
        return std::nullopt;
      }
      options.frames = *frames;
    } else if (arg == "--screenshot") {
      auto v = value();
      if (!v) return std::nullopt;
      options.screenshot = *v;
    } else if (arg == "--preview-package") {
      auto v = value();
      if (!v) return std::nullopt;
      options.previewPackage = *v;
    } else if (arg == "--set") {
      auto v = value();
      if (!v) return std::nullopt;
      // The first = splits the pair: "a=b=c" sets a to "b=c", and "a=" sets it to empty text. An
      // empty key is refused.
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
  // Checked after the loop, when both options are known wherever they stood.
  if (options.screenshot && (!options.headless || options.script)) {
    error = "--screenshot needs --headless and no --script (scripts have the screenshot command)";
    return std::nullopt;
  }
  // This holds with and without --headless, so it comes before the test for a window, and a
  // headless script with --fps is told about --script.
  if (options.script && (options.fps || options.frames)) {
    error = std::string(options.fps ? "--fps" : "--frames") + " does not go with --script";
    return std::nullopt;
  }
  if (options.headless && (options.fps || options.frames)) {
    error = std::string(options.fps ? "--fps" : "--frames") + " needs the window";
    return std::nullopt;
  }
  // An empty --data-dir also ends up here and gets the default.
  if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
  return options;
}

}  // namespace app
