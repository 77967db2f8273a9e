#include "game/economy/ShopPop.h"

#include <string>

#include "engine/scene/Layout.h"
#include "game/core/ApplicationModel.h"
#include "game/services/MusicController.h"

namespace game {

void ShopPop::Awake() {
  if (!ClaimInstance()) return;
  if (!window) window = GetNode()->GetComponent<PopWindow>();
  if (returnBtn) {
    returnBtn->RemoveAllListeners();
    returnBtn->AddListener([this] { OnReturnClick(); });
  }
}

void ShopPop::Show() {
  GetNode()->SetActive(true);
  Refresh();
  if (window) window->DoPopShowAnimation();
}

void ShopPop::Refresh() {
  if (balance) balance->SetText(std::to_string(ApplicationModel::DiamondCnt()));
}

void ShopPop::OnReturnClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (window)
    window->DoPopHideAnimation();
  else
    GetNode()->SetActive(false);
}

void ShopPop::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (props.contains("window")) window = ctx.ResolveComponent<PopWindow>(GetNode(), props["window"]);
  if (props.contains("returnBtn")) returnBtn = ctx.ResolveComponent<engine::Button>(GetNode(), props["returnBtn"]);
  if (props.contains("balance")) balance = ctx.ResolveComponent<engine::Text>(GetNode(), props["balance"]);
}

}  // namespace game
