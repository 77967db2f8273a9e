#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace game {

// The entrance and exit every pop-up window shares: the content pops slightly larger than its
// natural size and settles while its graphics fade in over an 80 % black background; on exit it
// swells, fades, the background clears and the window deactivates itself. On a screen wider than
// tall the content rests larger, grown to the room's height, and refits when the screen turns.
class PopWindow : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::Graphic* blackBg = nullptr;
  engine::Node* contentParent = nullptr;
  std::vector<engine::Graphic*> popContentsTweenColor;  // entries may be null
  float PopMaxScale = 1.08f;
  bool isHinding = false;

  void DoPopShowAnimation(Callback beforeShown = nullptr, Callback onShown = nullptr);
  void DoPopHideAnimation(Callback onHided = nullptr);
  // The direct child of the content with that name, or null.
  engine::Node* FindContentChild(std::string_view contentdName) const;
  // The button of that content child; null, with a warning, when it has none.
  engine::Button* ContentButton(std::string_view contentdName) const;
  // Gives that content button one click handler in place of all it had.
  void RewireContentButton(std::string_view contentdName, Callback onClick) const;
  void resetInitialState();
  void resetEndState();

  std::string_view TypeName() const override { return "PopWindow"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void LateUpdate() override;

 private:
  // The content's scale at rest, for the screen's shape now.
  void fitToRoom();
  float restScale_ = 1;
  bool fittedWide_ = false;
};

}  // namespace game
