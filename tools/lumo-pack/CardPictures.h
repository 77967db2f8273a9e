#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/lumo-pack/ArtLibrary.h"

namespace pack {

struct RasterOptions {
  // Keeps each card's PNG under the hash of its SVG text, which holds both the card design and
  // the art, so a later run reuses every card whose art and design have not changed.
  std::filesystem::path cacheDir;
  unsigned jobs = 1;
  std::string rasterizer = "rsvg-convert";
};

// The PNG of each picture source, checked to decode at kCardSide × kCardSide, and what could not
// be made, one message per source.
struct CardPictures {
  std::map<std::string, std::string> png;
  int rasterised = 0;
  int reused = 0;
  std::vector<std::string> errors;
};

// Draws the card of every source, jobs rasteriser runs at a time.
CardPictures MakeCardPictures(const std::set<std::string>& sources, const ArtLibrary& art,
                              const RasterOptions& options);

}  // namespace pack
