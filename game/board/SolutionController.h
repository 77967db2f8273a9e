#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"

namespace game {

// One answer slot. Slots are pooled by the board: Destroy() frees one for the next level.
class SolutionController : public engine::Component {
 public:
  bool isFixed = false;  // placed by a hint: never emptied by a tap or the delete prop
  bool isUsing = false;
  std::string solution = " ";
  std::string letter = " ";  // a space when empty
  engine::Text* textLoader = nullptr;
  engine::Color fixedColor = engine::Color::FromHex(0xFFC93CFF);
  engine::Color normalColor = engine::Color::FromHex(0xFFFFFFFF);
  engine::Color errorColor = engine::Color::FromHex(0xE63946FF);
  bool filled = false;
  int32_t index = 0;

  void SetData(std::string solution);
  // Shows the letter in 0.1 s; the returned sequence ends with it.
  engine::Sequence fillLetter(std::string letter, bool isFixed);
  void ClearLetter();
  void OnError();
  void FadeToOriginState();
  bool isFilledRight() const;
  // Frees the slot for reuse; nothing is destroyed.
  void Destroy();

  std::string_view TypeName() const override { return "SolutionController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  engine::Color restingColor() const { return isFixed ? fixedColor : normalColor; }
  std::string textGroup_, errorGroup_;
};

}  // namespace game
