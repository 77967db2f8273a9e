/*
 * Fills the labels of an offer pop-up with values the caller passes in and turns the price into
 * text. Load has to run first, because it finds the labels in the layout. Each part is optional:
 * one that the layout lacks costs a warning, and the rest of the offer is still shown.
 */
#include "game/settings/PromotionDialog.h"

#include "engine/core/Log.h"
#include "engine/platform/EuroPrice.h"
#include "engine/scene/Layout.h"

namespace game {
namespace {

void SetLabel(engine::Text* label, std::string_view role, std::string text) {
  if (label)
    label->SetText(std::move(text));
  else
    engine::Log::Warning("offer dialog has no " + std::string(role) + " label");
}

}  // namespace

void PromotionDialog::SetPromotionDailog(const std::string& title, int coinsCnt, int deletePropCnt, int magnatePropCnt,
                                         float price, bool onceOnly) {
  // The parameters hide the members of the same name, so this-> is what reaches the labels; title
  // alone would be the text.
  SetLabel(this->title, "title", title);
  SetLabel(this->coinsCnt, "coins", "+ " + std::to_string(coinsCnt));
  SetLabel(this->deletePropCnt, "delete", "X " + std::to_string(deletePropCnt));
  SetLabel(this->magnatePropCnt, "hint", "X " + std::to_string(magnatePropCnt));
  SetLabel(this->price, "price", PriceText(price));
  if (onceOnlyTag)
    onceOnlyTag->SetActive(onceOnly);
  else
    engine::Log::Warning("offer dialog has no once-only badge");
}

std::string PromotionDialog::PriceText(float price) {
  // The text is read only after the result has tested true; a number that gives no price takes the
  // warning path.
  if (auto text = engine::EuroPrice(price)) return *text;
  engine::Log::Warning("offer price is not a price; shown blank");
  return "";
}

void PromotionDialog::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  title = ctx.Optional<engine::Text>(GetNode(), props, "title");
  coinsCnt = ctx.Optional<engine::Text>(GetNode(), props, "coinsCnt");
  deletePropCnt = ctx.Optional<engine::Text>(GetNode(), props, "deletePropCnt");
  magnatePropCnt = ctx.Optional<engine::Text>(GetNode(), props, "magnatePropCnt");
  price = ctx.Optional<engine::Text>(GetNode(), props, "price");
  onceOnlyTag = ctx.Optional(GetNode(), props, "onceOnlyTag");
}

}  // namespace game
