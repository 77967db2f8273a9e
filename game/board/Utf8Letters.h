#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A letter is one Unicode character kept as its UTF-8 bytes, so "Ñ" is one letter.
class Utf8Letters {
 public:
  Utf8Letters() = delete;

  // The letters of a UTF-8 text; a malformed byte counts as a letter of its own.
  static std::vector<std::string> Split(std::string_view text);
  // True when text is exactly one letter.
  static bool IsOneLetter(std::string_view text);
};

}  // namespace game
