#include "game/board/BoardKeyboard.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "game/board/Utf8Letters.h"

namespace game {

void BoardKeyboard::OnEnable() {
  auto& input = engine::Runtime::Get().GetInput();
  textListener_ = input.onText.Add([this](const std::string& text) { onText(text); });
  keyListener_ = input.onKey.Add([this](engine::Key key) { onKey(key); });
}

void BoardKeyboard::OnDisable() {
  auto& input = engine::Runtime::Get().GetInput();
  input.onText.Remove(textListener_);
  input.onKey.Remove(keyListener_);
}

void BoardKeyboard::press(engine::Node* node) {
  auto* button = node->GetComponent<engine::Button>();
  if (button && engine::Runtime::Get().GetInput().Reach(node)) button->Click();
}

void BoardKeyboard::onText(const std::string& text) {
  if (!board) return;
  for (auto& typed : Utf8Letters::Split(text)) {
    std::string letter = Utf8Letters::BoardLetter(typed);
    if (letter.empty()) continue;
    for (auto* tile : board->letterDesps) {
      if (tile->filled && tile->letter == letter) {
        press(tile->GetNode());
        break;
      }
    }
  }
}

void BoardKeyboard::onKey(engine::Key key) {
  if (!board || key != engine::Key::Backspace) return;
  for (auto it = board->solutions.rbegin(); it != board->solutions.rend(); ++it) {
    if ((*it)->filled && !(*it)->isFixed) {
      press((*it)->GetNode());
      return;
    }
  }
}

void BoardKeyboard::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  board = props.contains("board") ? ctx.ResolveComponent<LevelController>(GetNode(), props["board"])
                                  : GetNode()->GetComponent<LevelController>();
}

}  // namespace game
