#include "game/home/HomePageManager.h"

#include <cstdio>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/services/MusicController.h"

namespace game {

void HomePageManager::Awake() {
  if (!ClaimInstance()) return;
  if (playBtn) playBtn->AddListener([this] { OnPlayClick(); });
  if (dailyBtn) dailyBtn->AddListener([this] { OnDailyClick(); });
}

void HomePageManager::OnEnable() {
  if (levelLabel) levelLabel->SetText("Nivel " + std::to_string(ApplicationModel::CurrMainLevelId()));
}

void HomePageManager::Show(int) { GetNode()->SetActive(true); }

void HomePageManager::Hide() { GetNode()->SetActive(false); }

void HomePageManager::OnPlayClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  auto* manager = GameManager::Instance();
  if (!manager) return;
  engine::Ref<HomePageManager> self(this);
  manager->GotoLevel(GameType::Main, GameManager::MainLevelIdFor(ApplicationModel::CurrMainLevelId()), [self] {
    if (auto* home = self.Get()) home->Hide();
  });
}

void HomePageManager::OnDailyClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  auto* manager = GameManager::Instance();
  if (!manager) return;
  engine::LocalDate today = engine::Runtime::Get().clock.LocalToday();
  char id[32];
  std::snprintf(id, sizeof id, "%04d%02d%02d-1", today.year, today.month, today.day);
  engine::Ref<HomePageManager> self(this);
  manager->GotoLevel(
      GameType::Daily, id,
      [self] {
        if (auto* home = self.Get()) home->Hide();
      },
      nullptr, today);
}

void HomePageManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (props.contains("levelLabel")) levelLabel = ctx.ResolveComponent<engine::Text>(GetNode(), props["levelLabel"]);
  if (props.contains("playBtn")) playBtn = ctx.ResolveComponent<engine::Button>(GetNode(), props["playBtn"]);
  if (props.contains("dailyBtn")) dailyBtn = ctx.ResolveComponent<engine::Button>(GetNode(), props["dailyBtn"]);
}

}  // namespace game
