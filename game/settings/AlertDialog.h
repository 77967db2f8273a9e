#pragma once

#include <deque>
#include <string>

#include "engine/platform/Alert.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/home/PopWindow.h"

namespace game {

// The native alert of a machine that has none: a pop-up with a title, a message and "Aceptar", on a
// layer above every other. It is the platform's alert service while it lives; alerts that come
// while one is on screen wait and show one after another.
class AlertDialog : public engine::Component {
 public:
  PopWindow* window = nullptr;
  engine::Text* title = nullptr;
  engine::Text* message = nullptr;
  engine::Button* okBtn = nullptr;

  void Show(const std::string& alertTitle, const std::string& alertMessage);
  void OnOkClick();
  bool IsShowing() const { return !queue_.empty(); }
  // The alerts behind the one on screen.
  size_t Waiting() const { return queue_.empty() ? 0 : queue_.size() - 1; }

  std::string_view TypeName() const override { return "AlertDialog"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void showFirst();
  void closed();

  std::deque<engine::RecordingAlert::Entry> queue_;  // the first is on screen
  bool closing_ = false;
};

}  // namespace game
