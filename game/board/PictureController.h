#pragma once

#include <string>

#include "engine/content/Picture.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "game/core/GameType.h"

namespace game {

// One clue picture; a tap zooms a main level's picture over the others and back.
class PictureController : public engine::Component {
 public:
  static constexpr int kRestSize = 450;
  static constexpr int kZoomSize = 920;
  static constexpr int kFrame = 40;  // the frame around the picture, both sides together
  static constexpr int kRestOrder = 101;
  static constexpr int kZoomOrder = 110;

  engine::RawImage* image = nullptr;
  bool isScaled = false;
  GameType gameType = GameType::Main;

  void SetImage(engine::PicturePtr img, GameType gameType);
  // Lets go of the picture, so that a board put away holds no decoded pixels.
  void ReleaseImage();
  void OnPictureClick();

  std::string_view TypeName() const override { return "PictureController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;

 private:
  void setSize(int size);
  void setOrder(int order);
  std::string zoomGroup_;
};

}  // namespace game
