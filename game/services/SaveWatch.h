#pragma once

#include <string_view>

#include "engine/scene/Component.h"

namespace game {

// Keeps an eye on the player's store while the game runs: when the disk refuses a change, the
// player is told at once (the game goes on, from memory), the store retries every few seconds,
// and the player hears again only after it has recovered and failed anew.
class SaveWatch : public engine::Component {
 public:
  static constexpr double kRetrySeconds = 5;
  static constexpr const char* kTitle = "No se puede guardar";
  static constexpr const char* kMessage =
      "No hay espacio para guardar tu progreso. Puedes seguir jugando: Lumo lo intentará de nuevo y lo guardará "
      "todo en cuanto pueda.";

  std::string_view TypeName() const override { return "SaveWatch"; }

 protected:
  void Update() override;

 private:
  bool told_ = false;
  double lastTry_ = 0;
};

}  // namespace game
