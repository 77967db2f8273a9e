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
  // The board letter a typed character stands for: capitals A to Z and Ñ, accents dropped
  // ("a" and "á" are "A", "ñ" is "Ñ"); "" for anything else.
  static std::string BoardLetter(std::string_view typed);
};

}  // namespace game
