#pragma once

#include "engine/scene/Component.h"

namespace game {

// Bobs its node 20 units up and down forever, on top of any other move of the node.
class MovingUpAndDownAni : public engine::Component {
 public:
  std::string_view TypeName() const override { return "MovingUpAndDownAni"; }

 protected:
  void Start() override;
};

}  // namespace game
