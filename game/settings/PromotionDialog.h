#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

namespace game {

// The contents of an offer pop-up. It only displays the offer; buying it is the caller's.
class PromotionDialog : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* coinsCnt = nullptr;
  engine::Text* deletePropCnt = nullptr;
  engine::Text* magnatePropCnt = nullptr;  // the hints
  engine::Text* price = nullptr;
  engine::Node* onceOnlyTag = nullptr;

  void SetPromotionDailog(const std::string& title, int coinsCnt, int deletePropCnt, int magnatePropCnt, float price,
                          bool onceOnly);
  // "0,99 €": the one form every price of the game takes.
  static std::string PriceText(float price);

  std::string_view TypeName() const override { return "PromotionDialog"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
};

}  // namespace game
