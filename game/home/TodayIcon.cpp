/*
 * Compares the whole local date with the last one shown on each update, so the text is rewritten
 * only when the date changes.
 */
#include "game/home/TodayIcon.h"

#include <string>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"

namespace game {

void TodayIcon::show() {
  engine::LocalDate today = engine::Runtime::Get().clock.LocalToday();
  if (today == shown_) return;
  shown_ = today;
  if (day) day->SetText(std::to_string(today.day));
}

void TodayIcon::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  day = ctx.Optional<engine::Text>(GetNode(), props, "day");
}

}  // namespace game
