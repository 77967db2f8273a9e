#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Graphic;
class Node;
class ParticleEffect;

// One thing to draw: a graphic or a particle effect, with everything the renderer needs.
struct DrawItem {
  const Graphic* graphic = nullptr;  // exactly one of graphic and particles is set
  const ParticleEffect* particles = nullptr;
  Node* node = nullptr;
  Affine world;            // the node's local units to screen pixels
  Vec2 rectMin, rectSize;  // the node's rectangle in its local units
  Color color;
  int layer = 0;              // sorting order of the drawing layer
  std::optional<Rect> clip;   // screen pixels
  bool receivesTaps = false;  // a raycast target on a canvas with a tap receiver
  int sequence = 0;           // hierarchy order

  // Whether a screen point falls on the rectangle and inside the clip.
  bool Contains(Vec2 screen) const;
};

// What the screen shows, bottom to top: the active, enabled graphics and particle effects
// under canvases, by drawing layer (the sorting order of the root canvas or of the nearest
// canvas that overrides sorting), then in hierarchy order (depth first, earlier siblings below).
// The storage is kept from one build to the next, so a steady frame allocates nothing.
class DrawList {
 public:
  static constexpr float kPressedScale = 0.95f;

  // With pressFeedback, a button held down is drawn at kPressedScale about its centre; input
  // hit-tests without it, so a press near a button's edge still releases on it.
  void Build(Node& world, bool pressFeedback = true);
  const std::vector<DrawItem>& Items() const { return items_; }

 private:
  struct Layer {
    int order = 0;
    bool receivesTaps = false;
    bool underCanvas = false;
    std::optional<Rect> clip;
  };
  void Visit(Node& node, const Affine& parentWorld, Layer layer, bool pressFeedback);

  std::vector<DrawItem> items_;
  std::vector<const Node*> viewports_;  // of the scroll views above the node being visited
};

}  // namespace engine
