#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/lumo-pack/Catalogue.h"

namespace pack {

struct PackOptions {
  std::filesystem::path levels;  // main.tsv and daily.tsv
  std::filesystem::path art;
  std::filesystem::path config;                // holds the setting content.salt
  std::filesystem::path localOut;              // unless check
  std::filesystem::path serverOut;             // unless check or onlyLocal
  std::optional<std::filesystem::path> cache;  // none: a temporary folder for this run
  int localCount = 100;                        // main levels 1 to this ship with the game
  bool onlyLocal = false;
  bool check = false;  // validate, write nothing
  CatalogueRules rules;
  unsigned jobs = 1;
  std::string rasterizer = "rsvg-convert";
};

struct PackResult {
  bool ok = false;
  int local = 0;
  int server = 0;
  int rasterised = 0;
  int reused = 0;
};

// Validates the whole catalogue and its salt, draws every picture the chosen levels use, and only
// then writes their packages, each named by the MD5 of its id and the salt. Every problem is an
// error line in the log; a catalogue or picture problem writes nothing.
PackResult PackLevels(const PackOptions& options);

}  // namespace pack
