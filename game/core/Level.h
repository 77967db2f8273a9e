#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The level record of a package's "Data" text.
struct Level {
  std::string id;
  std::string solution;
  std::string difficulty;  // empty, "hard" or "superhard"
  std::string imageid;     // carried, not used

  // Reads the JSON object; missing fields stay empty. Malformed text, or a field of the wrong
  // type, gives nullopt with an error line.
  static std::optional<Level> Parse(std::string_view json);
};

}  // namespace game
