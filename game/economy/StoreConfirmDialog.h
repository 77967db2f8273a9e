#pragma once

#include "engine/core/Event.h"
#include "engine/platform/SandboxStore.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

// The sandbox store's confirm: the product and its price, buy or cancel. It shows itself when the
// installed store is a sandbox store that asks, and answers it with the player's choice.
class StoreConfirmDialog : public engine::Component, public engine::SingleInstance<StoreConfirmDialog> {
 public:
  engine::Text* productName = nullptr;
  engine::Text* price = nullptr;
  engine::Button* buyBtn = nullptr;
  engine::Button* cancelBtn = nullptr;

  void Show(const engine::Product& product);
  bool IsShowing() const { return GetNode()->ActiveSelf(); }
  void OnBuyClick() { answer(true); }
  void OnCancelClick() { answer(false); }

  std::string_view TypeName() const override { return "StoreConfirmDialog"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The store that asked, while it is still the installed one.
  engine::SandboxStore* store() const;
  void answer(bool buy);

  engine::SandboxStore* store_ = nullptr;
  engine::Event<const engine::Product&>::Id confirmId_ = 0;
};

}  // namespace game
