/*
 * Fills the play screen's header and switches it on and off. Show chooses the difficulty block or
 * the daily title by game type, activates the node and then brings the header graphics to full
 * strength; Hide switches the block and the node off. Load resolves the scene references that
 * Awake and the other methods use, and each may be absent, so each use is guarded. Banners go
 * separately through the tips manager and need no instance of the header.
 */
#include "game/board/PlayPage.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/daily/DailyDates.h"
#include "game/services/MusicController.h"
#include "game/tasks/TipsManager.h"

namespace game {
namespace {

void Announce(const char* content) {
  if (auto* tips = TipsManager::Instance()) tips->Show(TipType::Level, content);
}

// "Reto del 20 de agosto" for the daily id "20260820-1"; "Reto diario" for an id without a date.
std::string DailyTitle(const std::string& lvid) {
  // Reads count digits starting at position at, and gives -1 when the id ends too early or has
  // anything but a digit there.
  auto number = [&](size_t at, size_t count) {
    int n = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (i >= lvid.size() || lvid[i] < '0' || lvid[i] > '9') return -1;
      n = n * 10 + (lvid[i] - '0');
    }
    return n;
  };
  // For "20260820-1" these read "08" as 8 and "20" as 20.
  int month = number(4, 2), day = number(6, 2);
  std::string monthName = DailyDates::MonthName(month);
  // The year is only checked for being four digits; it does not appear in the title.
  if (number(0, 4) < 0 || monthName.empty() || day < 1 || day > 31) return "Reto diario";
  return "Reto del " + std::to_string(day) + " de " + monthName;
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
  if (dailyTitle) {
    dailyTitle->GetNode()->SetActive(gameType == GameType::Daily);
    if (gameType == GameType::Daily) dailyTitle->SetText(DailyTitle(lvid));
  }
  GetNode()->SetActive(true);
  DoShowHeaderAni();
}

void PlayPage::AnnounceDifficulty(GameType gameType, const std::string& difficulty) {
  if (gameType != GameType::Main) return;
  if (difficulty == "hard") Announce("hard");
  if (difficulty == "superhard") Announce("very hard");
}

void PlayPage::showDifficulty(const std::string& difficulty, const std::string& lvid) {
  // The same header serves level after level, so the last level's badge has to go before another
  // is lit.
  for (const char* badge : {"easy", "hard", "very hard"})
    if (auto* n = difficultyDesp->Find(badge)) n->SetActive(false);
  engine::Node* label = difficultyDesp->Find("text desp");
  if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->SetText(lvid);
  // Stays null for a difficulty text not listed below: the level number is then shown without a
  // badge.
  const char* badge = nullptr;
  if (difficulty.empty()) {
    badge = "easy";
  } else if (difficulty == "hard") {
    badge = "hard";
  } else if (difficulty == "superhard") {
    badge = "very hard";
  }
  if (auto* n = badge ? difficultyDesp->Find(badge) : nullptr) n->SetActive(true);
  difficultyDesp->SetActive(true);
}

void PlayPage::DoShowHeaderAni() {
  auto& tweens = engine::Runtime::Get().Tweens();
  // Every part at once: a header that fades in piece by piece reads as broken. Only the alpha is
  // set, the strip keeps its layout colour.
  for (auto* g : headers) {
    // A tween still running on the graphic would overwrite the alpha set next.
    tweens.Kill(g);
    g->Alpha(1);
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
  // References that do not resolve are left out, so DoShowHeaderAni can use each entry without a
  // null check.
  if (auto it = props.find("headers"); it != props.end() && it->is_array())
    for (auto& ref : *it)
      if (auto* g = ctx.ResolveComponent<engine::Graphic>(GetNode(), ref)) headers.push_back(g);
  difficultyDesp = ctx.Optional(GetNode(), props, "difficultyDesp");
  dailyTitle = ctx.Optional<engine::Text>(GetNode(), props, "dailyTitle");
  returnBtn = ctx.Optional<engine::Button>(GetNode(), props, "returnBtn");
}

}  // namespace game
