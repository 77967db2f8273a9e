#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Marks a canvas that receives taps: input hit-tests the graphics of a drawing layer only when
// the canvas that starts the layer carries an enabled GraphicRaycaster. A canvas added for
// drawing order alone (a flying coin) thus never catches taps meant for what lies beneath.
class GraphicRaycaster : public Component {
 public:
  std::string_view TypeName() const override { return "GraphicRaycaster"; }
};

}  // namespace engine
