// The board's one-time tutorial steps: tap a tile and take it back (main level 1), the hint
// (main level 3) and the delete (main level 4).
#include <array>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "game/board/BoardNodes.h"
#include "game/board/LevelController.h"
#include "game/core/ApplicationModel.h"

namespace game {
namespace {

using namespace board_nodes;

// The message hangs under the pool's two rows of tiles, where it hides neither the pictures nor
// the answer row nor the props. The delete step's level shows "Preguntar a un amigo" there, and
// the finger hangs below the delete button: its message stands just above the pool instead, over
// the dimmed answer row.
constexpr float kPanelBelowPool = 340;
constexpr float kPanelAbovePool = 190;
constexpr int kDeleteStep = 4;
constexpr std::array<const char*, 4> kMessages = {
    "Toca una letra para escribir la respuesta",
    "Toca la letra de la respuesta para quitarla",
    "Usa una pista para ver una letra de la respuesta",
    "Usa la bomba para quitar letras que sobran",
};

// A canvas that is already destroyed counts as none, so a lift() soon after an unlift() adds a new
// one instead of setting up one that is going away.
engine::Canvas* OwnLayer(engine::Node* widget) {
  auto* canvas = widget->GetComponent<engine::Canvas>();
  return canvas && !canvas->IsDestroyed() ? canvas : nullptr;
}

}  // namespace

void LevelController::setLayerOrder(engine::Node* widget, int order) {
  if (auto* canvas = widget ? OwnLayer(widget) : nullptr) canvas->SortingOrder(order);
}

// Gives the widget a canvas of its own at kTutorLiftOrder, reusing a live one if it has it;
// unlift() takes it away.
void LevelController::lift(engine::Node* widget) {
  if (!widget) return;
  auto* canvas = OwnLayer(widget);
  if (!canvas) canvas = widget->AddComponent<engine::Canvas>();
  canvas->OverrideSorting(true);
  canvas->SortingOrder(kTutorLiftOrder);
  // The tap on the lifted widget is what completes the step, so a raycaster goes with the canvas
  // to receive it.
  auto* receiver = widget->GetComponent<engine::GraphicRaycaster>();
  if (!receiver || receiver->IsDestroyed()) widget->AddComponent<engine::GraphicRaycaster>();
}

void LevelController::unlift(engine::Node* widget) {
  if (!widget) return;
  if (auto* canvas = OwnLayer(widget)) engine::Component::Destroy(canvas);
  auto* receiver = widget->GetComponent<engine::GraphicRaycaster>();
  if (receiver && !receiver->IsDestroyed()) engine::Component::Destroy(receiver);
}

// Starts one step at most. Step 2 is not begun here: it follows step 1 through afterLetterMoved().
// On level 3 with the hint step already finished, the chain falls to the last branch and hides the
// overlay.
void LevelController::checkTutor() {
  if (gameType == GameType::Daily) return;
  int32_t counter = ApplicationModel::CurrMainLevelId();
  if (counter == 1 && !ApplicationModel::tutor1Finished())
    tutor1();
  else if (counter == 3 && !ApplicationModel::tutor3Finished())
    tutor3();
  else if (counter == 4 && !ApplicationModel::tutor4Finished())
    tutor4();
  else
    SetActive(tutor, false);
}

// With no tiles the widget is null, and showTutor() still shows the message but moves no finger
// and lifts nothing.
void LevelController::tutor1() { showTutor(1, letterDesps.empty() ? nullptr : letterDesps[0]->GetNode()); }
void LevelController::tutor2() { showTutor(2, solutions.empty() ? nullptr : solutions[0]->GetNode()); }
void LevelController::tutor3() { showTutor(3, hintBtn); }
void LevelController::tutor4() { showTutor(4, deleteBtn); }

void LevelController::showTutor(int step, engine::Node* widget) {
  if (!tutor) return;
  float poolY = LettersParent ? LettersParent->AnchoredPosition().y : 0;
  // The panel keeps to the tiles' column, at its scale.
  float panelY = poolY + (step == kDeleteStep ? kPanelAbovePool : -kPanelBelowPool) * columnScale_;
  for (int n = 1; n <= 4; ++n) {
    if (auto* panel = tutor->Find("tutor " + std::to_string(n))) {
      panel->SetActive(false);
      panel->AnchoredPosition({columnX_, panelY});
      panel->LocalScale({columnScale_, columnScale_, 1});
    }
  }
  if (auto* panel = tutor->Find("tutor " + std::to_string(step))) {
    panel->SetActive(true);
    if (auto* label = panel->GetComponentInChildren<engine::Text>(true)) label->SetText(kMessages[step - 1]);
  }
  if (auto* finger = tutor->Find("finger"); finger && widget) finger->Position(widget->Position());
  if (step == 2 && !letterDesps.empty()) setLayerOrder(letterDesps[0]->GetNode(), kTutorLowerOrder);
  lift(widget);
  tutor->SetActive(true);
}

// The first tile moved on main level 1 ends step 1 and opens step 2 over a slot. The flag is then
// set, so the next move takes the other branch and closes the overlay.
void LevelController::afterLetterMoved() {
  if (gameType == GameType::Main && ApplicationModel::CurrMainLevelId() == 1 && !ApplicationModel::tutor1Finished()) {
    ApplicationModel::tutor1Finished(true);
    if (!letterDesps.empty()) unlift(letterDesps[0]->GetNode());
    tutor2();
  } else {
    SetActive(tutor, false);
  }
}

void LevelController::afterSolutionMoved() {
  if (ApplicationModel::CurrMainLevelId() == 1 && !ApplicationModel::tutor2Finished() && gameType == GameType::Main) {
    if (!solutions.empty()) unlift(solutions[0]->GetNode());
    ApplicationModel::tutor2Finished(true);
  }
  SetActive(tutor, false);
}

// Off level 3, or once the step is done, this returns before touching the overlay, unlike
// afterSolutionMoved(), which closes it anyway.
void LevelController::afterHint() {
  if (ApplicationModel::CurrMainLevelId() != 3 || ApplicationModel::tutor3Finished()) return;
  ApplicationModel::tutor3Finished(true);
  unlift(hintBtn);
  SetActive(tutor, false);
}

void LevelController::afterDelete() {
  if (ApplicationModel::CurrMainLevelId() != 4 || ApplicationModel::tutor4Finished()) return;
  ApplicationModel::tutor4Finished(true);
  unlift(deleteBtn);
  SetActive(tutor, false);
}

}  // namespace game
