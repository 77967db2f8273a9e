#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One tile or slot of a saved board.
struct SavedLetterState {
  std::string letter;
  int state = 0;  // tile: in the pool; slot: holds a letter
  bool isFixed = false;
  int index = 0;  // slot: pool index of the tile its letter came from
};

// The board of a level left unfinished, stored as compact JSON under "game_saved_data_" + id.
struct SaveData {
  std::vector<SavedLetterState> letters;          // the twelve tiles, in pool order
  std::vector<SavedLetterState> solutionLetters;  // the slots, in answer order
  bool deleted = false;

  std::string ToJson() const;
  // Unreadable text gives nullopt with a warning.
  static std::optional<SaveData> Parse(std::string_view json);
  // Why this save cannot be the board of a level with that solution (and a pool of poolSize),
  // or nullopt when it can.
  std::optional<std::string> Mismatch(const std::vector<std::string>& solution, size_t poolSize) const;
};

}  // namespace game
