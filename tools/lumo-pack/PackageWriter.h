#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "tools/lumo-pack/Catalogue.h"

namespace pack {

// A level's record as the game reads it from the package's Data entry: id, solution, difficulty
// and imageid (the sources joined by ","), in that order.
std::string LevelData(const LevelEntry& level);

// Writes a level package: the entries Data and 1 to 4, stored uncompressed (PNG is compressed
// already) and with a fixed time, so the same level always gives the same bytes. The file
// appears whole or not at all. False with why in error.
bool WritePackage(const std::filesystem::path& file, const std::string& data,
                  const std::array<const std::string*, 4>& pictures, std::string& error);

}  // namespace pack
