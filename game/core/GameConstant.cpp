#include "game/core/GameConstant.h"

#include "engine/core/Settings.h"

namespace game {

std::string GameConstant::commonUrlHearer() {
  std::string base = engine::Settings::Current().Get<std::string>("content.server", "http://127.0.0.1:8642/");
  // A base written without its closing slash would run into the path.
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "lumo_es/assets_network/";
}

}  // namespace game
