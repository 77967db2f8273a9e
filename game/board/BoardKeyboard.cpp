/*
 * Translates keyboard input into button clicks on the board's tiles. While enabled it listens for
 * text and keys; onText searches the letter pool, onKey the answer from its end, and both act
 * through press, so the tiles change only by their own click handlers.
 */
#include "game/board/BoardKeyboard.h"

#include <algorithm>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "game/board/Utf8Letters.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

constexpr const char* kNoLetter = "no_letter";

}  // namespace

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
  // A covered tile or one without a button is skipped silently.
  if (button && engine::Runtime::Get().GetInput().Reach(node)) button->Click();
}

void BoardKeyboard::onText(const std::string& text) {
  if (!board) return;
  // Each letter is pressed before the next is looked up, so typing a double letter takes two tiles
  // if the click clears filled.
  for (auto& typed : Utf8Letters::Split(text)) {
    std::string letter = Utf8Letters::BoardLetter(typed);
    if (letter.empty()) continue;
    auto tile = std::find_if(board->letterDesps.begin(), board->letterDesps.end(),
                             [&](auto* t) { return t->filled && t->letter == letter; });
    if (tile != board->letterDesps.end())
      press((*tile)->GetNode());
    else
      MusicController::PlayMusicByName(kNoLetter, 1, 1);  // no tile shows that letter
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
  // Without the key the controller on this same node is used; either way board may end up null,
  // which the handlers check.
  board = props.contains("board") ? ctx.Optional<LevelController>(GetNode(), props, "board")
                                  : GetNode()->GetComponent<LevelController>();
}

}  // namespace game
