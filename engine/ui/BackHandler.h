#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

namespace engine {

// Answers the back key (Escape on a desktop, the back button of a phone). Screens and pop-ups
// that can be left carry one, and only the topmost is asked: the one whose screen draws above
// the others (as a tap would find it), whatever order they opened in; among those that draw
// nothing, the one enabled last. It clicks its button when it names one (a pop-up's close
// button, with its listeners) and the button is on screen, otherwise it runs onBack. A handler
// with neither (a screen that must be answered first) keeps the key from what lies beneath.
class BackHandler : public Component {
 public:
  Event<> onBack;

  // Asks the topmost active handler; false when there is none.
  static bool GoBack();
  static BackHandler* Topmost();

  std::string_view TypeName() const override { return "BackHandler"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Button> button_;
  inline static std::vector<BackHandler*> active_;  // in the order they were enabled
};

}  // namespace engine
