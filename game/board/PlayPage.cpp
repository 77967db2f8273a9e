#include "game/board/PlayPage.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/services/MusicController.h"
#include "game/tasks/TipsManager.h"

namespace game {
namespace {

void Announce(const char* content) {
  if (auto* tips = TipsManager::Instance()) tips->Show(TipType::Level, content);
}

}  // namespace

void PlayPage::Awake() {
  // A duplicate leaves the button to the header that owns it.
  if (!ClaimInstance() || !returnBtn) return;
  returnBtn->SetListener([this] { OnReturnClick(); });
}

void PlayPage::Show(GameType gameType, const std::string& difficulty, const std::string& lvid) {
  if (difficultyDesp && gameType == GameType::Daily) difficultyDesp->SetActive(false);
  if (difficultyDesp && gameType == GameType::Main) showDifficulty(difficulty, lvid);
  GetNode()->SetActive(true);
  DoShowHeaderAni();
}

void PlayPage::showDifficulty(const std::string& difficulty, const std::string& lvid) {
  for (const char* badge : {"easy", "hard", "very hard"})
    if (auto* n = difficultyDesp->Find(badge)) n->SetActive(false);
  engine::Node* label = difficultyDesp->Find("text desp");
  if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->SetText(lvid);
  const char* badge = nullptr;
  if (difficulty.empty()) {
    badge = "easy";
  } else if (difficulty == "hard") {
    badge = "hard";
    Announce("hard");
  } else if (difficulty == "superhard") {
    badge = "very hard";
    Announce("very hard");
  }
  if (auto* n = badge ? difficultyDesp->Find(badge) : nullptr) n->SetActive(true);
  difficultyDesp->SetActive(true);
}

void PlayPage::DoShowHeaderAni() {
  auto& tweens = engine::Runtime::Get().Tweens();
  // Only the alpha restarts: the header strip keeps its layout colour.
  for (auto* g : headers) {
    tweens.Kill(g);
    g->Alpha(0);
    engine::DOFade(g, 1, kHeaderFade).SetEase(engine::Ease::InSine);
  }
}

void PlayPage::Hide() {
  if (difficultyDesp) difficultyDesp->SetActive(false);
  GetNode()->SetActive(false);
}

void PlayPage::OnReturnClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* manager = GameManager::Instance()) manager->ReturnLevel();
}

void PlayPage::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (auto it = props.find("headers"); it != props.end() && it->is_array())
    for (auto& ref : *it)
      if (auto* g = ctx.ResolveComponent<engine::Graphic>(GetNode(), ref)) headers.push_back(g);
  difficultyDesp = ctx.Optional(GetNode(), props, "difficultyDesp");
  returnBtn = ctx.Optional<engine::Button>(GetNode(), props, "returnBtn");
}

}  // namespace game
