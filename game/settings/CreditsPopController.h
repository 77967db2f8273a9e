#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/home/PopWindow.h"

namespace game {

// One credited work: what it is in the game, its name, its authors and its licence.
struct Credit {
  std::string_view use;
  std::string_view work;
  std::string_view author;
  std::string_view licence;
};

// Every set the level pictures are drawn from, the icons and the font, in short: what the pop-up
// shows when the credits file cannot be read.
const std::vector<Credit>& Credits();
// The credits as the pop-up shows them: the credits file beside the game's own level packages
// (credits.txt in content.localDir, written by the content build from the art in use, naming every
// author, what was changed and each licence with its link), or else Credits(), a paragraph each.
// Attribution licences ask that the players who see the pictures can read this.
std::string CreditsText();

// The credits pop-up, opened from the settings pop-up's "Créditos" button.
class CreditsPopController : public engine::Component, public engine::SingleInstance<CreditsPopController> {
 public:
  engine::Text* list = nullptr;
  engine::Button* closeBtn = nullptr;

  static void Show();
  void OnCloseClick();

  std::string_view TypeName() const override { return "CreditsPopController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;

 private:
  PopWindow* window() const;
};

}  // namespace game
