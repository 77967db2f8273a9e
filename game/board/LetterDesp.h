#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// One letter tile of the pool. It pops out when its letter goes to the answer and back in when
// the letter returns; the board decides when.
class LetterDesp : public engine::Component {
 public:
  engine::Color _color = engine::Color::FromHex(0x29282EFF);
  bool filled = true;
  int32_t index = 0;
  engine::Text* letterText = nullptr;
  engine::Image* LetterBg = nullptr;
  engine::Image* LetterBgShadow = nullptr;
  std::string letter;

  // Shows the letter at once, without animation.
  void SetData(std::string letter, int32_t index);
  // Hides the tile in 0.1 s; filled is false at once.
  void ClearLetter();
  // Shows the tile again in 0.1 s; the returned sequence ends with it.
  engine::Sequence Fille();

  std::string_view TypeName() const override { return "LetterDesp"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  void stopGroups();
  void setLook(float scale, float alpha);
  std::string showGroup_, hideGroup_;
};

}  // namespace game
