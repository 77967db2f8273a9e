#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lumo-pack/ArtLibrary.h"

namespace pack {

enum class LevelKind { Main, Daily };

// One level of the catalogue. A picture source is an art name, or two joined by "+" that share
// one card.
struct LevelEntry {
  LevelKind kind;
  std::string id;
  std::string solution;
  std::string difficulty;  // empty, "hard" or "superhard"
  std::vector<std::string> pictures;
  std::string file;  // where the line stands, for messages
  int line = 0;
};

struct CatalogueRules {
  // Every main id and every cycled daily id must have its line; off for a catalogue in progress.
  bool everyId = true;
  // The rules over the whole catalogue (ContentRules.h); off only for small test catalogues.
  bool contentRules = true;
};

// The levels read so far and what is wrong with the rest, one message per bad line naming the
// file and the line.
struct Catalogue {
  std::vector<LevelEntry> levels;
  std::vector<std::string> errors;
};

// Reads one catalogue file's text, one level a line: id, solution, difficulty and the four
// picture sources, tab-separated; empty lines and lines starting with '#' are comments. `file`
// names it in messages.
void ReadCatalogueText(std::string_view text, const std::string& file, LevelKind kind, const ArtLibrary& art,
                       const CatalogueRules& rules, Catalogue& into);

// Reads dir/main.tsv and dir/daily.tsv.
Catalogue ReadCatalogue(const std::filesystem::path& dir, const ArtLibrary& art, const CatalogueRules& rules);

// The parts of text between separators (an empty text is one empty part).
std::vector<std::string_view> Split(std::string_view text, char separator);

}  // namespace pack
