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

  // The longest answer a board holds: its pool has twelve tiles.
  static constexpr size_t kMaxLetters = 12;

  // Reads the JSON object; missing fields stay empty. Malformed text, or a field of the wrong
  // type, gives nullopt with an error line.
  static std::optional<Level> Parse(std::string_view json);
  // Why no board can be made of this record (its solution is not 1 to kMaxLetters board letters,
  // capitals A to Z and Ñ), or nullopt when one can.
  std::optional<std::string> Unplayable() const;
};

}  // namespace game
