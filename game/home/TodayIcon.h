#pragma once

#include "engine/core/Clock.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace game {

// A calendar page that shows today's day of the month, following the wall clock, so that a game
// left open past midnight turns the page.
class TodayIcon : public engine::Component {
 public:
  engine::Text* day = nullptr;

  std::string_view TypeName() const override { return "TodayIcon"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void OnEnable() override { show(); }
  void Update() override { show(); }

 private:
  void show();
  engine::LocalDate shown_{};
};

}  // namespace game
