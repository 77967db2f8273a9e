#pragma once

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "game/core/GameType.h"

namespace game {

// After a solved level: a main level goes on to the next one, a daily puzzle back to the daily
// page. (The level-complete screen with its reward comes with the economy.)
class Victory : public engine::Component, public engine::SingleInstance<Victory> {
 public:
  static constexpr double kSolvedBoardSeconds = 1;

  void Show(const std::string& solution, const std::string& difficult, GameType gameType,
            const engine::LocalDate& date);

  std::string_view TypeName() const override { return "Victory"; }

 protected:
  void Awake() override { ClaimInstance(); }

 private:
  engine::Routine goOn(GameType gameType);
};

}  // namespace game
