/*
 * Awake subscribes to the installed sandbox store, and each confirm event fills in the texts and
 * activates the node. Either button ends in answer(), which hides the dialog and hands the choice
 * to the store. The remembered store is compared with the installed one before it is used again,
 * so a replaced store is not called.
 */
#include "game/economy/StoreConfirmDialog.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "game/economy/ProductGrants.h"
#include "game/services/MusicController.h"

namespace game {

void StoreConfirmDialog::Awake() {
  // An instance that fails the claim stops here with store_ still null, so its OnDestroy has
  // nothing to unsubscribe or answer.
  if (!ClaimInstance()) return;
  if (buyBtn) {
    buyBtn->SetListener([this] { OnBuyClick(); });
  }
  if (cancelBtn) {
    cancelBtn->SetListener([this] { OnCancelClick(); });
  }
  store_ = engine::SandboxStore::Installed();
  if (store_) confirmId_ = store_->onConfirm.Add([this](const engine::Product& product) { Show(product); });
}

void StoreConfirmDialog::OnDestroy() {
  auto* sandbox = store();
  if (!sandbox) return;
  sandbox->onConfirm.Remove(confirmId_);
  // A confirm left open would hold the store's one purchase for good.
  if (IsShowing() && sandbox->Pending()) sandbox->Answer(false);
}

engine::SandboxStore* StoreConfirmDialog::store() const {
  return store_ && store_ == engine::SandboxStore::Installed() ? store_ : nullptr;
}

void StoreConfirmDialog::Show(const engine::Product& product) {
  if (productName) productName->SetText(ProductGrants::DisplayName(product.name));
  if (price) price->SetText(product.price);
  GetNode()->SetActive(true);
}

void StoreConfirmDialog::answer(bool buy) {
  MusicController::PlayMusicByName("button", 1, 1);
  // Hidden before the store is answered: a new confirm raised from inside Answer would otherwise
  // be hidden again.
  GetNode()->SetActive(false);
  if (auto* sandbox = store(); sandbox && sandbox->Pending()) sandbox->Answer(buy);
}

void StoreConfirmDialog::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  productName = ctx.Optional<engine::Text>(GetNode(), props, "productName");
  price = ctx.Optional<engine::Text>(GetNode(), props, "price");
  buyBtn = ctx.Optional<engine::Button>(GetNode(), props, "buyBtn");
  cancelBtn = ctx.Optional<engine::Button>(GetNode(), props, "cancelBtn");
}

}  // namespace game
