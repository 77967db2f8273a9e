#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/Text.h"
#include "game/board/SolutionController.h"
#include "game/core/GameType.h"

namespace game {

class HeldCoins;
class PopWindow;

// The level-complete pop-up: the solved word, a praise picture and the coin reward, with a
// rewarded video worth 60 more coins on every fourth completion. The reward is stored when the
// screen opens, with the completed level; Next flies it into the counter and goes on to the next
// main level, the date's second daily puzzle or the daily tab.
class Victory : public engine::Component, public engine::SingleInstance<Victory> {
 public:
  static constexpr int32_t kVideoCoins = 60;

  engine::Text* coinsText = nullptr;
  engine::Node* nextBtn = nullptr;
  std::vector<SolutionController*> texts;
  engine::GridLayoutGroup* grid = nullptr;
  engine::Node* textBg = nullptr;
  std::vector<std::string> praiseImg;  // sprite names
  engine::Image* praiseText = nullptr;
  engine::ParticleEffect* eff = nullptr;
  engine::Animator* victoryManyCoins = nullptr;
  GameType gameType = GameType::Main;
  engine::LocalDate date;
  int32_t rewardBaseCoins = 0;
  bool clicked = false;
  bool coinClaimed = false;

  // The base reward of a completion; a main level's difficulty text it does not know keeps the
  // previous reward.
  static int32_t BaseCoins(GameType gameType, const std::string& difficult, int32_t previous);
  // The side of a slot's cell for a word of n letters: 110, shrunk from 9 letters so that the
  // row stays 1050 wide.
  static float CellSize(size_t n);
  static float PlateWidth(size_t n);
  // Every fourth completion by the main-level counter: 1, 5, 9, ...
  static bool OffersVideo(int32_t mainLevelCounter);

  // Stores the base reward at once (the caller's change group holds the completion).
  void Show(const std::string& solution, const std::string& difficult, GameType gameType,
            const engine::LocalDate& date);
  void onPopShowd(bool hasAds);
  void tryRate();
  void OnNextClick();
  void OnVedioClick();
  void adClosed(bool result);

  std::string_view TypeName() const override { return "Victory"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  engine::Node* rewardsChild(const std::string& path) const;
  static bool videoReady();
  // No video to play: the overlay says it is loading and the plain next offers the base reward.
  void showVideoLoading();
  static void setActive(engine::Node* node, bool active);
  void resetCoins();
  std::shared_ptr<HeldCoins> reward_;  // stored, not yet flown into the counter
  void spellWord(const std::string& solution);
  // Letters shrink with their cells: a letter of the layout's size would spill over a cell
  // narrower than 110.
  void fitLetters(float cellSize);
  // After the coins have flown: the next main level, the date's second puzzle or the daily tab.
  void goNext(bool afterVideo);
  void hide();

  PopWindow* window_ = nullptr;
  std::vector<engine::Button*> nextButtons_;
  std::vector<int> letterSizes_;  // each slot's letter size in the layout, for 110-unit cells
};

}  // namespace game
