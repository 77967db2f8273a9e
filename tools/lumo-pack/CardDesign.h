#pragma once

#include <string>
#include <vector>

#include "tools/lumo-pack/ArtLibrary.h"

namespace pack {

inline constexpr int kCardSide = 410;

// The SVG of one clue picture: a pastel rounded card, picked from the source's name, with its
// one or two pieces of art on it (two stand side by side). `art` holds the source's pieces in
// order.
std::string CardSvg(const std::string& source, const std::vector<ArtSvg>& art);

}  // namespace pack
