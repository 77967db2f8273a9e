#include "game/core/Level.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {

std::optional<Level> Level::Parse(std::string_view json) {
  try {
    auto doc = nlohmann::json::parse(json);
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

}  // namespace game
