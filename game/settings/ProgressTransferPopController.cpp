/*
 * Drives the transfer pop-up as a small state machine. show is the one place that changes the
 * step, and with it the message and the visible buttons; the click and keyboard handlers check the
 * step where it matters. Getting a code goes from Choose through Waiting to Finished. Entering one
 * goes from Typing through Waiting to Confirming, and the store is replaced only after a second
 * OK. Both requests answer through callbacks that hold a weak-style reference and do nothing once
 * the pop-up is gone.
 */
#include "game/settings/ProgressTransferPopController.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/services/MusicController.h"
#include "game/settings/ProgressTransfer.h"

namespace game {
namespace {

constexpr const char* kIntro =
    "Lleva tu progreso a otro dispositivo sin cuenta: obtén un código aquí e introdúcelo allí. Sirve una vez y "
    "durante 7 días.";
constexpr const char* kTypeCode = "Escribe el código del otro dispositivo (10 letras y cifras).";

void SetLabel(engine::Button* button, const std::string& text) {
  if (!button) return;
  if (auto* label = button->GetNode()->Find("label"))
    if (auto* shown = label->GetComponent<engine::Text>()) shown->SetText(text);
}

}  // namespace

void ProgressTransferPopController::Show() {
  auto* page = Instance();
  if (!page || !page->window()) {
    engine::Log::Warning("progress: there is no transfer pop-up to show");
    return;
  }
  page->window()->DoPopShowAnimation();
}

void ProgressTransferPopController::Awake() {
  if (!ClaimInstance()) return;
  // Buttons are optional in the layout, so an absent one is skipped. Old listeners are cleared
  // first so that one tap runs one handler.
  auto listen = [](engine::Button* button, auto handler) {
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener(handler);
  };
  listen(getBtn, [this] { OnGetCodeClick(); });
  listen(enterBtn, [this] { OnEnterCodeClick(); });
  listen(okBtn, [this] { OnOkClick(); });
  listen(cancelBtn, [this] { OnCancelClick(); });
  listen(closeBtn, [this] { OnCloseClick(); });
}

// Each opening starts afresh at Choose, with no typed symbols and no document left from the last
// time. The listener ids are kept for OnDisable, which must remove them: the handlers capture
// this.
void ProgressTransferPopController::OnEnable() {
  auto& input = engine::Runtime::Get().GetInput();
  textListener_ = input.onText.Add([this](const std::string& text) { onText(text); });
  keyListener_ = input.onKey.Add([this](engine::Key key) { onKey(key); });
  typed_.clear();
  fetched_.reset();
  show(Step::Choose, kIntro);
}

void ProgressTransferPopController::OnDisable() {
  auto& input = engine::Runtime::Get().GetInput();
  input.onText.Remove(textListener_);
  input.onKey.Remove(keyListener_);
}

PopWindow* ProgressTransferPopController::window() const { return GetNode()->GetComponent<PopWindow>(); }

void ProgressTransferPopController::show(Step step, std::string message) {
  step_ = step;
  if (info) info->SetText(message);
  auto shown = [](engine::Button* button, bool active) {
    if (button) button->GetNode()->SetActive(active);
  };
  shown(getBtn, step == Step::Choose);
  shown(enterBtn, step == Step::Choose);
  // OK and Cancel serve both typing and confirming. In Waiting these four buttons are all hidden,
  // so a second request cannot be started from them.
  shown(okBtn, step == Step::Typing || step == Step::Confirming);
  shown(cancelBtn, step == Step::Typing || step == Step::Confirming);
  SetLabel(okBtn, step == Step::Confirming ? "Reemplazar" : "Aceptar");
  // Typing redraws the code line below, and Finished leaves it for the caller to fill; the other
  // steps blank it.
  if (step != Step::Typing && step != Step::Finished && code) code->SetText("");
  if (step == Step::Typing) refreshTyped();
}

void ProgressTransferPopController::refreshTyped() {
  if (!code) return;
  // Each symbol still to come is a dot, in the code's two groups.
  std::string shown;
  // With 10 symbols the dash falls before index 5, so "AB7" shows as "AB7··-·····". The dot is
  // several bytes in UTF-8, hence strings and not single chars.
  for (size_t i = 0; i < protocol::kTransferCodeLength; ++i) {
    if (i == protocol::kTransferCodeLength / 2) shown += '-';
    shown += i < typed_.size() ? std::string(1, typed_[i]) : "·";
  }
  code->SetText(shown);
}

void ProgressTransferPopController::OnGetCodeClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  show(Step::Waiting, "Subiendo tu progreso…");
  StartRoutine(ProgressTransfer::Export([self = engine::Ref<ProgressTransferPopController>(this)](auto outcome) {
    auto* pop = self.Get();
    if (!pop) return;
    // A failed upload returns to Choose, where the player can try again.
    if (!outcome.Ok()) return pop->show(Step::Choose, outcome.error);
    pop->show(Step::Finished, "Tu código, válido 7 días y para un solo uso. Introdúcelo en el otro dispositivo:");
    if (pop->code) pop->code->SetText(protocol::GroupedTransferCode(outcome.code));
  }));
}

void ProgressTransferPopController::OnEnterCodeClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  typed_.clear();
  show(Step::Typing, kTypeCode);
}

void ProgressTransferPopController::onText(const std::string& text) {
  if (step_ != Step::Typing) return;
  for (char c : text) {
    // Capitals come before the alphabet test, so "ab-c" adds "ABC". Symbols past the full length
    // are dropped.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (protocol::kTransferCodeAlphabet.find(c) == std::string_view::npos) continue;  // dashes, blanks, 0, O, 1, I
    if (typed_.size() < protocol::kTransferCodeLength) typed_ += c;
  }
  refreshTyped();
}

void ProgressTransferPopController::onKey(engine::Key key) {
  if (step_ != Step::Typing) return;
  if (key == engine::Key::Backspace && !typed_.empty()) typed_.pop_back();
  // Enter acts as OK only while typing; the guard above means that it cannot accept the
  // replacement in Confirming.
  if (key == engine::Key::Enter) return OnOkClick();
  refreshTyped();
}

void ProgressTransferPopController::OnOkClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (step_ == Step::Typing) {
    show(Step::Waiting, "Descargando el progreso…");
    StartRoutine(
        ProgressTransfer::Fetch(typed_, [self = engine::Ref<ProgressTransferPopController>(this)](auto outcome) {
          auto* pop = self.Get();
          if (!pop) return;
          // typed_ is still intact, so the player returns to the same symbols and can correct one
          // without typing all again.
          if (!outcome.Ok()) return pop->show(Step::Typing, outcome.error);
          pop->fetched_ = std::move(outcome.document);
          // Summarised only now, so the question names the progress this device has at this
          // moment. Nothing is written yet.
          auto current = ProgressTransfer::Summarise(ProgressTransfer::Collect(engine::Prefs::Store()));
          pop->show(Step::Confirming,
                    ProgressTransfer::ConfirmationText(current, ProgressTransfer::Summarise(*pop->fetched_)));
        }));
    return;
  }
  // Import needs both the confirming step and a document.
  if (step_ != Step::Confirming || !fetched_) return;
  bool stored = ProgressTransfer::Import(*fetched_);
  // Dropped after Import, which reads it by reference; a further OK then has nothing to import.
  fetched_.reset();
  show(Step::Finished, stored ? "¡Listo! Este dispositivo tiene ahora el progreso transferido."
                              : "El progreso transferido está en uso, pero aún no se pudo guardar en este dispositivo "
                                "(¿disco lleno?). Se guardará en cuanto haya sitio.");
}

void ProgressTransferPopController::OnCancelClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  // A downloaded document is dropped: its code is spent, this device's progress stays as it is.
  bool spent = step_ == Step::Confirming;
  // The step was read above because show changes it; afterwards the two kinds of cancel could not
  // be told apart.
  fetched_.reset();
  typed_.clear();
  show(Step::Choose,
       spent ? "No se ha cambiado nada. Ese código ya se usó: obtén otro en el otro dispositivo." : kIntro);
}

void ProgressTransferPopController::OnCloseClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* pop = window()) pop->DoPopHideAnimation();
}

// The parts are optional, which is why the methods here test each pointer before use.
void ProgressTransferPopController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  info = ctx.Optional<engine::Text>(GetNode(), props, "info");
  code = ctx.Optional<engine::Text>(GetNode(), props, "code");
  getBtn = ctx.Optional<engine::Button>(GetNode(), props, "getBtn");
  enterBtn = ctx.Optional<engine::Button>(GetNode(), props, "enterBtn");
  okBtn = ctx.Optional<engine::Button>(GetNode(), props, "okBtn");
  cancelBtn = ctx.Optional<engine::Button>(GetNode(), props, "cancelBtn");
  closeBtn = ctx.Optional<engine::Button>(GetNode(), props, "closeBtn");
}

}  // namespace game
