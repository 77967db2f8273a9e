/*
 * Turns the program's arguments into a CommandLine and holds the usage text. ParseCommandLine
 * walks the arguments once, setting flags directly and taking a value for the other options, then
 * checks that the paths this mode needs were given. The first mistake ends parsing with its
 * message in error.
 */
#include "tools/lumo-pack/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <thread>

#include "tools/lumo-pack/LevelIds.h"

namespace pack {
namespace {
namespace fs = std::filesystem;

constexpr unsigned kMaxJobs = 256;

// from_chars accepts no sign or leading space for an unsigned value and reports overflow;
// comparing end with the end of the text refuses trailing characters. So '12x', '-1' and an empty
// text all give nothing.
std::optional<unsigned> ParseCount(const std::string& text, unsigned min, unsigned max) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

std::string Usage() {
  return "usage: lumo-pack --levels DIR --art DIR --config FILE --local-out DIR --server-out DIR [options]\n"
         "Builds the level packages of the catalogue DIR/main.tsv and DIR/daily.tsv.\n"
         "  --levels DIR       the catalogue folder\n"
         "  --art DIR          the art SVGs the catalogue's picture sources name\n"
         "  --config FILE      deployment settings holding content.salt\n"
         "  --local-out DIR    where the packages that ship with the game go\n"
         "  --server-out DIR   where every other package goes (the content server's folder)\n"
         "  --local-count N    main levels 1 to N ship with the game (default: 100)\n"
         "  --only-local       write only the packages that ship with the game\n"
         "  --check            validate the catalogue, its art names and the salt; write nothing\n"
         "  --partial          accept a catalogue that lacks some ids (work in progress)\n"
         "  --cache DIR        keep the drawn pictures there for later runs\n"
         "  --jobs N           rasterisers run at once (default: the hardware threads)\n"
         "  --help             show this text\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  PackOptions& options = line.options;
  // hardware_concurrency may return 0 when the number is not known, and at least one job must run.
  options.jobs = std::max(1u, std::thread::hardware_concurrency());
  // Each name points at the member it fills, so parsing and the check for missing options below
  // share one table.
  const std::map<std::string, fs::path*> folders = {
      {"--levels", &options.levels},        {"--art", &options.art},
      {"--config", &options.config},        {"--local-out", &options.localOut},
      {"--server-out", &options.serverOut},
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      // Moves i past the value, so the loop does not take it for an option.
      if (i + 1 < args.size()) return args[++i];
      error = arg + " needs a value";
      return std::nullopt;
    };
    std::optional<std::string> text;
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--only-local") {
      options.onlyLocal = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--partial") {
      options.rules.everyId = false;
    } else if (!folders.count(arg) && arg != "--cache" && arg != "--local-count" && arg != "--jobs") {
      // Tested before value() runs, so an unknown last argument is called unknown rather than
      // short of a value.
      error = "unknown option: " + arg;
      return std::nullopt;
    } else if (text = value(); !text) {
      return std::nullopt;
    } else if (auto folder = folders.find(arg); folder != folders.end()) {
      *folder->second = *text;
    } else if (arg == "--cache") {
      options.cache = *text;
    } else if (arg == "--local-count") {
      auto count = ParseCount(*text, 0, kMainLevelCount);
      if (!count) {
        error = "--local-count needs a whole number of levels, 0 to " + std::to_string(kMainLevelCount);
        return std::nullopt;
      }
      options.localCount = static_cast<int>(*count);
    } else {
      auto jobs = ParseCount(*text, 1, kMaxJobs);
      if (!jobs) {
        error = "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs);
        return std::nullopt;
      }
      options.jobs = *jobs;
    }
  }
  // Help needs none of the required options, though a mistake elsewhere in the arguments has
  // already been refused above.
  if (line.help) return line;

  // A check writes nothing and needs no output folder; --only-local needs just --local-out.
  std::vector<std::string> required = {"--levels", "--art", "--config"};
  if (!options.check) required.push_back("--local-out");
  if (!options.check && !options.onlyLocal) required.push_back("--server-out");
  for (const std::string& name : required) {
    // An empty path counts as missing, so --art with an empty value is refused as well.
    if (folders.at(name)->empty()) {
      error = name + " is missing";
      return std::nullopt;
    }
  }
  return line;
}

}  // namespace pack
