/*
 * Turns an unfinished board into JSON and back, and judges whether a loaded one fits its level.
 * Parse() checks form: syntax, keys and types. Mismatch() then checks meaning against the answer
 * and the pool size, so a save should pass both before its tile indexes are used.
 */
#include "game/board/SaveData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Log.h"
#include "game/board/Utf8Letters.h"

namespace game {
namespace {

// ordered_json keeps the keys in the order written here, where plain json would sort them.
nlohmann::ordered_json ToJson(const std::vector<SavedLetterState>& list) {
  auto out = nlohmann::ordered_json::array();
  for (auto& s : list)
    out.push_back({{"letter", s.letter}, {"state", s.state}, {"isFixed", s.isFixed}, {"index", s.index}});
  return out;
}

// A stored number outside an int (1e300) is damage, not something to cast.
int IntAt(const nlohmann::json& entry, const char* key) {
  auto number = engine::JsonNumber<int>(entry.at(key));
  if (!number)
    throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not a whole number", &entry);
  return *number;
}

std::vector<SavedLetterState> FromJson(const nlohmann::json& list) {
  std::vector<SavedLetterState> out;
  // get_ref throws on a value that is not an array, whereas looping over a null would quietly give
  // an empty list.
  for (auto& e : list.get_ref<const nlohmann::json::array_t&>())
    out.push_back(
        {e.at("letter").get<std::string>(), IntAt(e, "state"), e.at("isFixed").get<bool>(), IntAt(e, "index")});
  return out;
}

}  // namespace

std::string SaveData::ToJson() const {
  nlohmann::ordered_json doc;
  doc["letters"] = game::ToJson(letters);
  doc["solutionLetters"] = game::ToJson(solutionLetters);
  doc["deleted"] = deleted;
  return doc.dump();
}

std::optional<SaveData> SaveData::Parse(std::string_view json) {
  // Bad syntax, a missing key and a wrong type, IntAt()'s error included, share one exception
  // base, so a single handler covers them.
  try {
    auto doc = nlohmann::json::parse(json);
    return SaveData{FromJson(doc.at("letters")), FromJson(doc.at("solutionLetters")), doc.at("deleted").get<bool>()};
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Warning(engine::Log::Cat("saved board unreadable: ", e.what()));
    return std::nullopt;
  }
}

std::optional<std::string> SaveData::Mismatch(const std::vector<std::string>& solution, size_t poolSize) const {
  // The sizes are compared first because the checks below index both lists by these counts.
  if (letters.size() != poolSize) return engine::Log::Cat(letters.size(), " tile entries");
  if (solutionLetters.size() != solution.size()) return engine::Log::Cat(solutionLetters.size(), " slot entries");
  // A space passes as one letter but marks an empty slot, so it is refused on a tile.
  for (auto& tile : letters)
    if (!Utf8Letters::IsOneLetter(tile.letter) || tile.letter == " ") return "a tile without a letter";

  // Every answer letter must be in the pool, or the level could not be solved.
  std::vector<std::string> pool;
  for (auto& tile : letters) pool.push_back(tile.letter);
  // Found letters are taken out, so repeats count: the answer ANA needs two tiles with A.
  for (auto& letter : solution) {
    auto it = std::find(pool.begin(), pool.end(), letter);
    if (it == pool.end()) return "the pool lacks the letter " + letter;
    pool.erase(it);
  }

  std::vector<bool> taken(poolSize, false);
  for (size_t i = 0; i < solutionLetters.size(); ++i) {
    const auto& slot = solutionLetters[i];
    if (slot.isFixed) {
      if (slot.letter != solution[i]) return engine::Log::Cat("fixed slot ", i, " holds ", slot.letter);
    } else if (slot.state == 1) {
      if (slot.index < 0 || static_cast<size_t>(slot.index) >= poolSize)
        return engine::Log::Cat("slot ", i, " index ", slot.index);
      const auto& tile = letters[slot.index];
      // A tile with state 1 is still in the pool, so a slot cannot hold it as well, and taken
      // stops two slots from naming one tile.
      if (taken[slot.index] || tile.state == 1 || tile.letter != slot.letter)
        return engine::Log::Cat("slot ", i, " does not hold the letter of tile ", slot.index);
      taken[slot.index] = true;
    }
  }

  // The slots still to fill must be fillable from what is in play: the pool's tiles and the
  // letters in unfixed slots (a tap sends them back). A letter held by neither is gone for good.
  std::vector<std::string> inPlay;
  for (auto& tile : letters)
    if (tile.state == 1) inPlay.push_back(tile.letter);
  for (auto& slot : solutionLetters)
    if (!slot.isFixed && slot.state == 1) inPlay.push_back(slot.letter);
  // For the answer SOL with S fixed, O and L are looked for: if O's tile has left the pool and no
  // unfixed slot holds an O, the save is refused. Fixed slots are skipped, having been checked
  // above.
  for (size_t i = 0; i < solutionLetters.size(); ++i) {
    if (solutionLetters[i].isFixed) continue;
    auto it = std::find(inPlay.begin(), inPlay.end(), solution[i]);
    if (it == inPlay.end()) return engine::Log::Cat("no tile or slot holds the letter ", solution[i], " of slot ", i);
    inPlay.erase(it);
  }
  return std::nullopt;
}

}  // namespace game
