#pragma once

#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/home/PopWindow.h"
#include "protocol/ProgressDocument.h"

namespace game {

// The "Transferir progreso" pop-up, opened from the settings: "Obtener código" uploads this
// device's progress and shows its code; "Introducir código" takes a code typed on the keyboard,
// downloads its progress and, once the player accepts what will be replaced (level, coins, days
// finished), puts it in place of this device's. A failure says so and changes nothing.
class ProgressTransferPopController : public engine::Component,
                                      public engine::SingleInstance<ProgressTransferPopController> {
 public:
  engine::Text* info = nullptr;
  engine::Text* code = nullptr;
  engine::Button* getBtn = nullptr;
  engine::Button* enterBtn = nullptr;
  engine::Button* okBtn = nullptr;  // with a child "label": "Aceptar", then "Reemplazar"
  engine::Button* cancelBtn = nullptr;
  engine::Button* closeBtn = nullptr;

  static void Show();
  void OnGetCodeClick();
  void OnEnterCodeClick();
  void OnOkClick();
  void OnCancelClick();
  void OnCloseClick();

  std::string_view TypeName() const override { return "ProgressTransferPopController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class Step { Choose, Waiting, Typing, Confirming, Finished };
  PopWindow* window() const;
  void show(Step step, std::string message);
  void onText(const std::string& text);
  void onKey(engine::Key key);
  void refreshTyped();

  Step step_ = Step::Choose;
  std::string typed_;
  std::optional<protocol::ProgressDocument> fetched_;
  int textListener_ = 0, keyListener_ = 0;
};

}  // namespace game
