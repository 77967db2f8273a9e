#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"

namespace game {

// Places named children elsewhere while the screen is wider than tall, so that a page designed
// in one column uses the width (its layout gives each child's anchor, position and scale there,
// and may give it a size and, for a grid, a number of columns and the room above its first row),
// and puts them back as the layout has them when the screen turns tall again.
class WideLayout : public engine::Component {
 public:
  struct GridShape {
    int columns;
    float top;  // the padding above the first row
  };
  struct Place {
    engine::Node* node;
    engine::Vec2 anchor, position;
    float scale;
    std::optional<engine::Vec2> size;
    std::optional<GridShape> grid;
  };
  std::vector<Place> places;

  std::string_view TypeName() const override { return "WideLayout"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Start() override { fit(); }
  void LateUpdate() override { fit(); }

 private:
  struct Tall {
    engine::Vec2 anchorMin, anchorMax, position;
    engine::Vec3 scale;
    engine::Vec2 size;
    std::optional<GridShape> grid;
  };
  void fit();
  static std::optional<GridShape> gridOf(const engine::Node* node);
  static void setGrid(engine::Node* node, const std::optional<GridShape>& shape);
  std::vector<Tall> tall_;
  int wide_ = -1;  // -1 before the first fit
};

}  // namespace game
