#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

// Receives the taps that land on its node's graphics or their children and runs its listeners.
// While the pointer holds it down it is drawn a little smaller.
class Button : public Component {
 public:
  Event<> onClick;

  Event<>::Id AddListener(std::function<void()> listener) { return onClick.Add(std::move(listener)); }
  // Makes the listener the button's only one, so wiring a button again never stacks handlers.
  Event<>::Id SetListener(std::function<void()> listener) { return onClick.Assign(std::move(listener)); }
  void RemoveAllListeners() { onClick.Clear(); }

  // A button that is not interactable swallows taps without clicking.
  bool Interactable() const { return interactable_; }
  void Interactable(bool on) { interactable_ = on; }
  // Runs the listeners when the button is active, enabled and interactable.
  void Click();

  // Held down by the pointer (set by Input).
  bool Pressed() const { return pressed_; }

  std::string_view TypeName() const override { return "Button"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  friend class Input;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine
