/*
 * Turns a level's JSON text into a record and judges whether a board can be built from it. The two
 * steps are separate: a record can parse well and still be unplayable, so a caller needs
 * Unplayable after Parse.
 */
#include "game/core/Level.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/board/Utf8Letters.h"

namespace game {

std::optional<Level> Level::Parse(std::string_view json) {
  try {
    auto doc = nlohmann::json::parse(json);
    // Valid JSON such as a list is raised as the library's own error, so it ends in the same catch
    // as malformed text.
    if (!doc.is_object()) throw nlohmann::json::type_error::create(302, "not an object", nullptr);
    auto field = [&doc](const char* name) {
      auto it = doc.find(name);
      return it == doc.end() || it->is_null() ? std::string() : it->get<std::string>();
    };
    return Level{field("id"), field("solution"), field("difficulty"), field("imageid")};
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Error(engine::Log::Cat("level record unreadable: ", e.what()));
    return std::nullopt;
  }
}

std::optional<std::string> Level::Unplayable() const {
  // Letters are counted, not bytes: "AÑO" is three letters but four bytes in UTF-8.
  auto letters = Utf8Letters::Split(solution);
  if (letters.empty() || letters.size() > kMaxLetters) {
    return engine::Log::Cat("its solution has ", letters.size(), " letters, a board holds 1 to ", kMaxLetters);
  }
  for (const std::string& letter : letters) {
    bool boardLetter = letter == "Ñ" || (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z');
    if (!boardLetter) {
      // Shown as code points: the letter itself may be a NUL, a control or half a character.
      std::string shown;
      for (unsigned char c : letter) shown += engine::Log::Cat(shown.empty() ? "" : " ", std::hex, int(c));
      return "its solution holds a character that is no board letter (bytes " + shown + ")";
    }
  }
  return std::nullopt;
}

}  // namespace game
