/*
 * Runs the level-complete screen from opening to departure. Show resets the last completion's
 * state, lays out the word, credits the base reward and opens the window; onPopShowd then offers
 * either the plain next button or the video. Both ways out share the clicked and coinClaimed
 * flags, hand reward_ to the game manager to be flown, and end in goNext. Delayed callbacks hold a
 * Ref and test it, since the screen may be gone when they run, and the sequences are targeted at
 * this so that Show can kill them.
 */
#include "game/board/Victory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/board/Utf8Letters.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/daily/DailyPage.h"
#include "game/economy/HeldCoins.h"
#include "game/home/HomePageManager.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"
#include "game/settings/RateUtils.h"

namespace game {
namespace {

constexpr float kCell = 110, kGap = 20, kRowLimit = 1050, kPlateMargin = 220, kPlateHeight = 280;
constexpr float kWordRoom = 840, kWordMaxScale = 0.85f;  // the panel's width for the word block
constexpr float kNextPop = 0.4f;
constexpr float kRewardsNextDelay = 3;
constexpr float kVideoDelay = 1;
constexpr float kCountUp = 1;
constexpr int kDailyTab = 2;
constexpr const char* kOrigin = "victory";

const engine::Color kOpaqueWhite{1, 1, 1, 1};
const engine::Color kClearWhite{1, 1, 1, 0};

void SetColor(engine::Node* node, engine::Color color) {
  if (auto* graphic = node ? node->GetComponent<engine::Graphic>() : nullptr) graphic->SetColor(color);
}

// The components a list of node references names; a reference that names none is left out.
template <typename T>
std::vector<T*> ResolveAll(const nlohmann::json& props, const char* key, const engine::Node* from,
                           const engine::LayoutContext& ctx) {
  std::vector<T*> found;
  auto it = props.find(key);
  if (it == props.end() || !it->is_array()) return found;
  for (auto& ref : *it) {
    if (auto* component = ctx.ResolveComponent<T>(from, ref)) {
      found.push_back(component);
    } else {
      // A missing entry is reported but does not stop the load; the returned list is just shorter
      // and holds no nulls.
      engine::Log::Error(engine::Log::Cat("layout: the victory screen's ", key, " entry ", ref.dump(), " is missing"));
    }
  }
  return found;
}

}  // namespace

// A daily puzzle pays the same whatever its difficulty text, so the type is tested first.
int32_t Victory::BaseCoins(GameType type, const std::string& difficult, int32_t previous) {
  if (type == GameType::Daily) return 12;
  if (difficult.empty()) return 4;
  if (difficult == "hard") return 12;
  if (difficult == "superhard") return 20;
  return previous;
}

// Eight letters need 130 * 8 - 20 = 1020 and keep 110; nine would need 1150, so each cell becomes
// 1070 / 9 - 20, about 98.9, and with eight gaps of 20 the row is 1050 again. Zero letters take
// the 110 branch, so nothing is divided by zero.
float Victory::CellSize(size_t n) {
  float count = float(n);
  return (kCell + kGap) * count - kGap > kRowLimit ? (kRowLimit + kGap) / count - kGap : kCell;
}

// Cells, the gaps between them and the margin: five letters give 550 + 80 + 220 = 850, and from
// nine letters on the plate stays at 1270.
float Victory::PlateWidth(size_t n) {
  float count = float(n);
  return CellSize(n) * count + kGap * (count - 1) + kPlateMargin;
}

// The lower bound matters for negative counters: -3 would otherwise pass, as -4 % 4 is 0.
bool Victory::OffersVideo(int32_t counter) { return counter >= 1 && (counter - 1) % 4 == 0; }

void Victory::Awake() {
  if (!ClaimInstance()) return;
  window_ = GetNode()->GetComponent<PopWindow>();
  if (!window_) engine::Log::Error("the victory screen has no pop-up window: it opens and closes without animation");
  for (auto* button : nextButtons_) {
    button->SetListener([this] { OnNextClick(); });
  }
  // Taken once, before fitLetters changes any size. Entry i belongs to texts[i], and a slot
  // without a text gets 0 to keep the two lists in step.
  for (auto* slot : texts) letterSizes_.push_back(slot->textLoader ? slot->textLoader->FontSize() : 0);
}

// Scales from the stored layout sizes, not the current ones, so repeated long words do not shrink
// the letters further and a short word brings them back to full size. With 98.9-unit cells a size
// of 60 becomes 53; the factor never exceeds 1 and the result is at least 1.
void Victory::fitLetters(float cellSize) {
  for (size_t i = 0; i < texts.size() && i < letterSizes_.size(); ++i)
    if (auto* letter = texts[i]->textLoader)
      letter->FontSize(std::max(1, int(std::floor(letterSizes_[i] * std::min(1.f, cellSize / kCell)))));
}

// Gives null when the window, its "rewards" child or the path is missing; setActive accepts null,
// so callers can pass the result straight on.
engine::Node* Victory::rewardsChild(const std::string& path) const {
  engine::Node* rewards = window_ ? window_->FindContentChild("rewards") : nullptr;
  return rewards ? rewards->Find(path) : nullptr;
}

void Victory::setActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

void Victory::resetCoins() {
  if (!victoryManyCoins) return;
  SetColor(victoryManyCoins->GetNode()->Find("coin small"), kOpaqueWhite);
  SetColor(victoryManyCoins->GetNode()->Find("coin big"), kClearWhite);
}

void Victory::Show(const std::string& solution, const std::string& difficult, GameType type,
                   const engine::LocalDate& levelDate) {
  // A timer of the last completion must not reach into this one.
  engine::Runtime::Get().Tweens().Kill(this);
  // The coin animator stays off until adClosed turns it on for a watched video.
  if (victoryManyCoins) victoryManyCoins->SetEnabled(false);
  setActive(rewardsChild("next btn"), false);
  setActive(rewardsChild("vedio btn"), false);
  setActive(rewardsChild("vedio btn/loading ads"), false);
  resetCoins();
  // All the buttons start hidden; onPopShowd decides which appear once the window has opened.
  setActive(nextBtn, false);
  if (eff) eff->GetNode()->SetActive(false);

  // With no praise sprites there is no index to draw, so the picture stays as it is.
  if (praiseText && !praiseImg.empty()) {
    auto& random = engine::Runtime::Get().random;
    praiseText->Sprite(praiseImg[size_t(random.Range(0, int(praiseImg.size())))]);
    praiseText->SetNativeSize();
  }

  gameType = type;
  date = levelDate;
  clicked = false;
  coinClaimed = false;

  // Counts characters, not bytes: "AÑO" is three letters in four bytes, and the cell and plate
  // sizes depend on it.
  size_t letters = Utf8Letters::Split(solution).size();
  spellWord(solution);
  float size = CellSize(letters);
  if (grid) grid->CellSize({size, size});
  fitLetters(size);
  // The main-level counter decides for daily puzzles too.
  bool hasAds = OffersVideo(ApplicationModel::CurrMainLevelId());
  if (textBg) {
    textBg->SizeDelta({PlateWidth(letters), kPlateHeight});
    // The word block shrinks with the plate to fit the panel, so short words read larger.
    float scale = std::min(kWordMaxScale, kWordRoom / PlateWidth(letters));
    // Up to six letters the cap decides: a 980-wide plate would allow 0.857 and gets 0.85. Seven
    // letters make it 1110 wide, and the scale drops to about 0.757.
    if (auto* block = textBg->Parent()) block->LocalScale({scale, scale, 1});
  }
  // The old value goes in as the fallback, so this must run before the field is used for the
  // credit and the label below.
  rewardBaseCoins = BaseCoins(type, difficult, rewardBaseCoins);
  reward_ = HeldCoins::Credit(rewardBaseCoins);
  if (coinsText) coinsText->SetText("+" + std::to_string(rewardBaseCoins));

  engine::Ref<Victory> self(this);
  // hasAds is copied now, so the offer stays as decided here even if the counter moves while the
  // window opens.
  auto shown = [self, hasAds] {
    auto* victory = self.Get();
    if (!victory) return;
    victory->onPopShowd(hasAds);
    victory->tryRate();
  };
  if (window_) {
    window_->DoPopShowAnimation(nullptr, shown);
  } else {
    // Without a window there is no animation to wait for, so the follow-up runs at once.
    GetNode()->SetActive(true);
    shown();
  }
}

void Victory::spellWord(const std::string& solution) {
  // All slots are freed first, or the tail of a longer previous word would stay behind a shorter
  // one.
  for (auto* slot : texts) slot->Destroy();
  auto letters = Utf8Letters::Split(solution);
  if (letters.size() > texts.size())
    engine::Log::Error(engine::Log::Cat("the victory screen has ", texts.size(), " slots for the ", letters.size(),
                                        " letters of \"", solution, "\": the rest is not shown"));
  for (size_t i = 0; i < letters.size() && i < texts.size(); ++i) {
    SolutionController* slot = texts[i];
    slot->SetData(letters[i]);
    slot->fillLetter(letters[i], false);
    slot->GetNode()->SetActive(true);
  }
}

void Victory::onPopShowd(bool hasAds) {
  if (hasAds) {
    MusicController::PlayMusicByName("success_challenge", 1, 1);
    setActive(nextBtn, false);
    setActive(rewardsChild("next btn"), false);
    engine::Node* video = rewardsChild("vedio btn");
    setActive(video, true);
    engine::Ref<Victory> self(this);
    // The way to skip the video appears three seconds after the video button. Show kills this
    // sequence through its target, so it cannot light the button on a later completion.
    engine::NewSequence()
        .AppendInterval(kRewardsNextDelay)
        .AppendCallback([self] {
          if (auto* victory = self.Get()) setActive(victory->rewardsChild("next btn"), true);
        })
        .SetTarget(this);
    resetCoins();
    if (auto* button = video ? video->GetComponent<engine::Button>() : nullptr) {
      button->SetListener([this] { OnVedioClick(); });
    }
  } else {
    MusicController::PlayMusicByName("success_level", 1, 1);
    setActive(rewardsChild("next btn"), false);
    setActive(rewardsChild("vedio btn"), false);
    if (nextBtn) {
      nextBtn->SetActive(true);
      // This button's tweens are targeted at its own node, so the kill in Show does not reach
      // them. A shrink left over from OnNextClick would work against the pop below.
      engine::Runtime::Get().Tweens().Kill(nextBtn);
      nextBtn->LocalScale({0, 0, 1});
      engine::DOScale(nextBtn, 1, kNextPop).SetEase(engine::Ease::InSine);
    }
  }
  if (eff) {
    eff->GetNode()->SetActive(true);
    eff->Play();
  }
}

void Victory::tryRate() {
  if (!ApplicationModel::isInProtect()) VESK::RateUtils::TryRateUS();
}

// No ad manager counts as no video.
bool Victory::videoReady() {
  auto* ads = VESKADManager::Instance();
  return ads && ads->IsRewardReady("mute", "default");
}

// Brings the plain next button up at once instead of after the rest of its delay.
void Victory::showVideoLoading() {
  setActive(rewardsChild("next btn"), true);
  setActive(rewardsChild("vedio btn/loading ads"), true);
}

void Victory::OnVedioClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  // Ignores taps while a video is pending or once Next has taken the reward.
  if (coinClaimed || clicked) return;
  if (videoReady()) {
    // Claimed before the one-second wait, so that neither a second tap nor Next can take the
    // reward in the meantime.
    coinClaimed = true;
    engine::Ref<Victory> self(this);
    engine::NewSequence()
        .AppendInterval(kVideoDelay)
        .AppendCallback([self] {
          auto* victory = self.Get();
          auto* manager = GameManager::Instance();
          if (!victory) return;
          // A video gone within that second would never answer and leave the reward claimed.
          if (!manager || !videoReady()) {
            victory->coinClaimed = false;
            victory->showVideoLoading();
            return;
          }
          manager->ShowReward(kOrigin, [self](bool result) {
            if (auto* shown = self.Get()) shown->adClosed(result);
          });
        })
        .SetTarget(this);
  } else {
    // Nothing is claimed on this path, so the player can try the video again or take the base
    // reward.
    showVideoLoading();
  }
  // Counts each accepted tap, whether or not a video was ready; taps turned away by the guard
  // above are not logged.
  StatisticsController::Log("game_video_button_click", {{"position", std::string(kOrigin)}});
}

void Victory::adClosed(bool result) {
  // A video that earned nothing gives the claim back, so both buttons work again and the base
  // reward is still held.
  if (!result) {
    coinClaimed = false;
    return;
  }
  if (victoryManyCoins) {
    victoryManyCoins->SetEnabled(true);
    victoryManyCoins->Play("");
  }
  // The label counts on from the base it already shows: a hard level goes from 12 to 72.
  int32_t total = rewardBaseCoins + kVideoCoins;
  // Add needs a holding to go into; an empty one stands in when none is held.
  if (!reward_) reward_ = HeldCoins::Credit(0);
  reward_->Add(kVideoCoins);
  engine::Ref<Victory> self(this);
  auto write = [self](int value) {
    if (auto* victory = self.Get(); victory && victory->coinsText)
      victory->coinsText->SetText("+ " + std::to_string(value));
  };
  // The coins fly only after the label has finished counting, and goNext waits for the flight in
  // turn.
  engine::NewSequence()
      .Append(engine::ToInt(rewardBaseCoins, total, kCountUp, write))
      .AppendCallback([self] {
        auto* manager = GameManager::Instance();
        auto* victory = self.Get();
        if (!victory || !manager) return;
        manager->FlyCoins(std::move(victory->reward_), kOrigin, [self] {
          if (auto* shown = self.Get()) shown->goNext(true);
        });
      })
      .SetTarget(this);
}

void Victory::OnNextClick() {
  if (nextBtn) {
    engine::Node* button = nextBtn;
    // Both next buttons arrive here, but only nextBtn shrinks. It is deactivated at the end of the
    // shrink, not before, so that the animation can be seen.
    engine::DOScale(button, 0, kNextPop).SetEase(engine::Ease::InBack).OnComplete([button] {
      button->SetActive(false);
    });
  }
  MusicController::PlayMusicByName("button", 1, 1);
  if (clicked || coinClaimed) return;
  // Setting both flags shuts out a second tap and the video button until the next Show resets
  // them.
  clicked = true;
  coinClaimed = true;
  auto* manager = GameManager::Instance();
  if (!manager) {
    engine::Log::Error("the victory reward cannot be paid: the scene has no game manager");
    return;
  }
  engine::Ref<Victory> self(this);
  // The held reward is handed over by move, and the screen leaves only when the manager reports
  // back.
  manager->FlyCoins(std::move(reward_), kOrigin, [self] {
    if (auto* victory = self.Get()) victory->goNext(false);
  });
}

void Victory::hide() {
  if (window_)
    window_->DoPopHideAnimation();
  else
    GetNode()->SetActive(false);
}

void Victory::goNext(bool afterVideo) {
  auto* manager = GameManager::Instance();
  if (!manager) return;
  engine::Ref<Victory> self(this);
  // For a move to another level, hiding is left to GotoLevel through this callback instead of
  // being done here.
  auto hideVictory = [self] {
    if (auto* victory = self.Get()) victory->hide();
  };
  if (gameType == GameType::Main) {
    manager->GotoLevel(GameType::Main, GameManager::MainLevelIdFor(ApplicationModel::CurrMainLevelId()), hideVictory);
    return;
  }
  // Reached by daily puzzles only, as main levels have returned above. When the date has a further
  // puzzle, number 2 is opened; otherwise the game is released and the home page shows its daily
  // tab.
  if (DailyPage::isDateCanNext(date)) {
    manager->GotoLevel(GameType::Daily, DailyPage::LevelId(date, 2), hideVictory, nullptr, date);
    return;
  }
  if (afterVideo) {
    manager->ReleaseGame();
    hide();
  } else {
    hide();
    manager->ReleaseGame();
  }
  if (auto* home = HomePageManager::Instance()) home->Show(kDailyTab);
}

void Victory::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  coinsText = ctx.Optional<engine::Text>(GetNode(), props, "coinsText");
  nextBtn = ctx.Optional(GetNode(), props, "nextBtn");
  grid = ctx.Optional<engine::GridLayoutGroup>(GetNode(), props, "grid");
  textBg = ctx.Optional(GetNode(), props, "textBg");
  praiseText = ctx.Optional<engine::Image>(GetNode(), props, "praiseText");
  eff = ctx.Optional<engine::ParticleEffect>(GetNode(), props, "eff");
  victoryManyCoins = ctx.Optional<engine::Animator>(GetNode(), props, "victoryManyCoins");
  // The listed order is the reading order, since spellWord puts letter i into slot i; an entry
  // left out moves the later slots forward.
  texts = ResolveAll<SolutionController>(props, "texts", GetNode(), ctx);
  if (auto it = props.find("praiseImg"); it != props.end() && it->is_array())
    for (auto& name : *it)
      if (name.is_string()) praiseImg.push_back(name.get<std::string>());
  // Both next buttons run OnNextClick, bound here and nowhere else.
  nextButtons_ = ResolveAll<engine::Button>(props, "nextButtons", GetNode(), ctx);
}

void Victory::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["rewardBaseCoins"] = rewardBaseCoins;
  out["clicked"] = clicked;
  out["coinClaimed"] = coinClaimed;
}

}  // namespace game
