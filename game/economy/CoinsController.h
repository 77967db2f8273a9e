#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

enum class CoinPos : int32_t { Main = 0, Other = 1 };

// The coin counter of a screen header: the balance in short form, kept up to date while the
// counter is enabled, and a "+" that opens the shop.
class CoinsController : public engine::Component {
 public:
  CoinPos coinPos = CoinPos::Main;
  engine::Text* coinNumber = nullptr;
  engine::Button* plusBtn = nullptr;  // wired to OnPlusClick

  // Below 9999 the plain number, from there thousands with one decimal: 12345 -> "12.3K".
  static std::string CoinText(int32_t value);
  // The counter that came into view last, or null when none is enabled.
  static CoinsController* InView();

  // Shows the balance to, less the coins still held back for a flight (HeldCoins).
  void onCoinChanged(int32_t to);
  // The home screen's counter switches to the shop tab, the play screen's opens the shop pop-up.
  void OnPlusClick();
  // Where flying coins land: the counter's "coin" icon, or the counter itself.
  engine::Node* FlyTarget() const;
  // While coins land the counter is drawn above every dim (a pop-up's overlay) and below the
  // coins; flights may overlap, each raise is matched by one lower.
  void RaiseForLanding();
  void LowerAfterLanding();
  static constexpr int kLandingOrder = 490;

  std::string_view TypeName() const override { return "CoinsController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline std::vector<CoinsController*> enabled_;  // in the order they were enabled
  engine::Event<int32_t>::Id coinHandler_ = 0;
  engine::Event<>::Id landingHandler_ = 0;
  int landings_ = 0;
  // The counter's own layer before the first raise, given back after the last flight.
  bool ownLayer_ = false, ownOverride_ = false;
  int ownOrder_ = 0;
};

}  // namespace game
