/*
 * Turns a catalogue of levels and a folder of art into package files, split between a local and a
 * server folder. PackLevels checks the settings and folders, reads the catalogue, makes the
 * pictures, and then writes the packages and the credits. Faults in the catalogue or the pictures
 * end the run before a package is written. ReadSalt, MakeFolder and WriteCredits log their own
 * errors, so PackLevels just returns when one of them fails, before it has set ok to true.
 */
#include "tools/lumo-pack/PackLevels.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Settings.h"
#include "tools/lumo-pack/CardPictures.h"
#include "tools/lumo-pack/InputFile.h"
#include "tools/lumo-pack/PackageWriter.h"

namespace pack {
namespace {
namespace fs = std::filesystem;
using engine::Log;

// The message in ReadSalt spells this length out as text, so the two have to change together.
constexpr size_t kSaltLength = 8;

// The salt is a secret shared with the content server: no message ever shows it.
std::optional<std::string> ReadSalt(const fs::path& config) {
  std::string error;
  std::optional<std::string> text = ReadInputFile(config, error);
  if (!text) {
    Log::Error("lumo-pack: " + error);
    return std::nullopt;
  }
  // JSON may start with a byte-order mark, and the game reads this file too: only a NUL is a fault.
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  std::vector<std::string> encoding = TextEncodingErrors(*text, config.string());
  if (!encoding.empty()) {
    for (const std::string& message : encoding) Log::Error("lumo-pack: " + message);
    return std::nullopt;
  }
  // The last argument turns exceptions off: malformed JSON comes back as a discarded value and is
  // reported like the other faults.
  nlohmann::json values = nlohmann::json::parse(*text, nullptr, false);
  if (values.is_discarded() || !values.is_object()) {
    Log::Error("lumo-pack: " + config.string() + " is not a JSON object");
    return std::nullopt;
  }
  engine::Settings settings;
  settings.LoadJson(std::move(values));
  if (!settings.Has("content.salt")) {
    Log::Error("lumo-pack: " + config.string() + " has no setting content.salt");
    return std::nullopt;
  }
  std::string salt = settings.Get<std::string>("content.salt", "");
  // isalnum is undefined for negative values, hence the unsigned char. The bound of 0x80 keeps out
  // letters that a locale may add beyond ASCII.
  bool wellFormed = salt.size() == kSaltLength &&
                    std::all_of(salt.begin(), salt.end(), [](unsigned char c) { return c < 0x80 && std::isalnum(c); });
  if (!wellFormed) {
    Log::Error("lumo-pack: content.salt in " + config.string() + " must be 8 ASCII letters and digits");
    return std::nullopt;
  }
  return salt;
}

bool IsLocal(const LevelEntry& level, int localCount) {
  // The kind must be tested first: stoi stops at the dash, so the daily id "00307-1" would read as
  // 307 and pass for local with a localCount of 400. A main id must be a number that fits an int,
  // or stoi throws.
  return level.kind == LevelKind::Main && std::stoi(level.id) <= localCount;
}

// True means there was nothing to report, so callers stop on false.
bool LogErrors(const std::vector<std::string>& errors, const char* what) {
  for (const std::string& error : errors) Log::Error("lumo-pack: " + error);
  if (!errors.empty()) Log::Error(Log::Cat("lumo-pack: nothing written; ", what, ": ", errors.size()));
  return errors.empty();
}

bool MakeFolder(const fs::path& folder) {
  std::error_code ec;
  // A folder that already exists is no error, so repeated runs can share their output folders.
  fs::create_directories(folder, ec);
  if (ec) Log::Error("lumo-pack: cannot make the folder " + folder.string() + ": " + ec.message());
  return !ec;
}

// Where temporary files go: TMPDIR when it names a folder, otherwise /tmp.
fs::path TemporaryRoot() {
  std::error_code ec;
  fs::path root = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : root;
}

// Whether path is a folder; a path that cannot be looked at is none.
bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A folder of this run's own, removed when it ends.
class TemporaryFolder {
 public:
  // Builds just the path; PackLevels creates the folder through MakeFolder. The process id keeps
  // simultaneous runs apart.
  TemporaryFolder() : path_(TemporaryRoot() / ("lumo-pack-" + std::to_string(getpid()))) {}
  ~TemporaryFolder() {
    // With an error code remove_all reports a failure without a filesystem exception, which would
    // end the program if it left a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The credits of the art and the licence texts they name go beside the packages, so that every
// package a client shows stays credited: art/credits.txt as credits.txt, art/LICENSE-*.txt into
// licences/. An art folder without credits (a test catalogue) is said so and packed all the same.
bool WriteCredits(const fs::path& art, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(art / "credits.txt", ec)) {
    Log::Warning("lumo-pack: no credits.txt in " + art.string() + ": the packages in " + folder.string() +
                 " go without their credits");
    return true;
  }
  if (!MakeFolder(folder / "licences")) return false;
  std::vector<std::pair<fs::path, fs::path>> copies = {{art / "credits.txt", folder / "credits.txt"}};
  for (const fs::directory_entry& entry : fs::directory_iterator(art, ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("LICENSE-") && name.ends_with(".txt"))
      copies.emplace_back(entry.path(), folder / "licences" / name);
  }
  // If the folder cannot be opened, the iterator starts at its end and the loop does nothing, so
  // the failure shows only in this test.
  if (ec) {
    Log::Error("lumo-pack: cannot list " + art.string() + ": " + ec.message());
    return false;
  }
  for (const auto& [from, to] : copies) {
    // Without overwrite_existing a second run into the same folder would fail on the files left by
    // the first.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      Log::Error("lumo-pack: cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
      return false;
    }
  }
  return true;
}

}  // namespace

PackResult PackLevels(const PackOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  PackResult result;
  std::optional<std::string> salt = ReadSalt(options.config);
  if (!salt) return result;
  if (!IsFolder(options.art)) {
    Log::Error("lumo-pack: the art folder " + options.art.string() + " does not exist or is not a folder");
    return result;
  }
  if (!IsFolder(options.levels)) {
    Log::Error("lumo-pack: the catalogue folder " + options.levels.string() + " does not exist or is not a folder");
    return result;
  }
  ArtLibrary art(options.art);
  Catalogue catalogue = ReadCatalogue(options.levels, art, options.rules);
  if (!LogErrors(catalogue.errors, "errors in the catalogue")) return result;
  // A check ends here, before pictures are made, but it still needs a well-formed salt and both
  // input folders.
  if (options.check) {
    Log::Info(Log::Cat("lumo-pack: the catalogue is sound (", catalogue.levels.size(), " levels)"));
    result.ok = true;
    return result;
  }

  // These point into catalogue.levels, which must not change from here on. The sources form a set,
  // so a picture used by several levels is requested once.
  std::vector<const LevelEntry*> chosen;
  std::set<std::string> sources;
  for (const LevelEntry& level : catalogue.levels) {
    if (options.onlyLocal && !IsLocal(level, options.localCount)) continue;
    chosen.push_back(&level);
    sources.insert(level.pictures.begin(), level.pictures.end());
  }

  // Declared at function level so that the folder lasts until the packages are written and goes
  // away on whichever return ends the run.
  std::optional<TemporaryFolder> scratch;
  if (!options.cache) scratch.emplace();
  RasterOptions raster{options.cache ? *options.cache : scratch->Path(), options.jobs, options.rasterizer};
  if (!MakeFolder(raster.cacheDir)) return result;
  CardPictures pictures = MakeCardPictures(sources, art, raster);
  if (!LogErrors(pictures.errors, "pictures that could not be made")) return result;

  if (!MakeFolder(options.localOut) || (!options.onlyLocal && !MakeFolder(options.serverOut))) return result;
  for (const LevelEntry* level : chosen) {
    bool local = IsLocal(*level, options.localCount);
    // The name is the MD5 of the id followed by the salt, in that order; a reader has to join them
    // the same way to find the file.
    fs::path file = (local ? options.localOut : options.serverOut) / engine::Md5Hex(level->id + *salt);
    std::array<const std::string*, 4> png;
    // A missing key would make at throw; the sources of all chosen levels were collected above.
    // The pointers lead into pictures.png, which must outlive their use, and a level must have
    // four pictures.
    for (size_t i = 0; i < png.size(); ++i) png[i] = &pictures.png.at(level->pictures[i]);
    std::string error;
    if (!WritePackage(file, LevelData(*level), png, error)) {
      Log::Error("lumo-pack: level " + level->id + ": cannot write its package " + error);
      // Packages written before the failure stay in the folders.
      return result;
    }
    ++(local ? result.local : result.server);
  }
  if (!WriteCredits(options.art, options.localOut) ||
      (!options.onlyLocal && !WriteCredits(options.art, options.serverOut)))
    return result;

  result.rasterised = pictures.rasterised;
  result.reused = pictures.reused;
  result.ok = true;
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds.count());
  Log::Info(Log::Cat("lumo-pack: ", result.local, " local and ", result.server, " server packages written; pictures ",
                     result.rasterised, " rasterised, ", result.reused, " reused; ", elapsed, " s"));
  return result;
}

}  // namespace pack
