/*
 * Shows the month's gifts as locked, open or claimed by the number of finished days, and pays an
 * opened gift once, plain or multiplied by a rewarded video. refreshGifts wires each gift to
 * onGiftTap, which shows a hint for a locked gift or plays the opening and goes on to OnGiftClick.
 * That sets up the reward window, whose two buttons both end in payGift, guarded by a stored mark
 * and rewardPaid_. The window's delayed steps carry its windowSerial_ and drop out once another
 * window has opened. After payment, onClaimed redraws the row from the stored marks.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Animator.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/daily/DailyPage.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"

// The gift row of the daily page and its reward window.
namespace game {
namespace {

// One tween id for the hints of all gifts, so showing a hint cancels the pending hide of the one
// before.
constexpr const char* kWaitInfo = "wait info";

void SetActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

engine::Node* Child(const engine::Node* parent, const char* path) { return parent ? parent->Find(path) : nullptr; }

engine::Animator* AnimatorOf(engine::Node* node) { return node ? node->GetComponent<engine::Animator>() : nullptr; }

bool VideoReady() {
  auto* ads = VESKADManager::Instance();
  return ads && ads->IsRewardReady("mute", "default");
}

// The first text under node, in child order, that is active in the hierarchy.
engine::Text* FirstVisibleText(const engine::Node* node) {
  // An inactive node ends the search of its whole subtree. A disabled text is passed over, but its
  // children are still searched.
  if (!node || !node->ActiveInHierarchy()) return nullptr;
  if (auto* text = node->GetComponent<engine::Text>(); text && text->Enabled()) return text;
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (auto* text = FirstVisibleText(node->Child(i))) return text;
  return nullptr;
}

// Replaces every click handler of the node's button with one.
void Rewire(engine::Node* node, std::function<void()> onClick) {
  auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
  if (!button) {
    engine::Log::Warning("the gift window has no button at " + (node ? node->Path() : std::string("(missing)")));
    return;
  }
  // Adding a handler instead would leave those of earlier openings in place, each bound to its own
  // gift and date, and one tap would run them all.
  button->SetListener(std::move(onClick));
}

}  // namespace

// The last gift takes every day of the month, whatever giftsIntervals holds. An id outside the
// list falls back to the same full month, the hardest condition, so a short list does not unlock a
// gift early.
int DailyPage::giftThreshold(int giftId, int totalDays) const {
  if (giftId == kGiftCount - 1) return totalDays;
  return giftId >= 0 && size_t(giftId) < giftsIntervals.size() ? giftsIntervals[size_t(giftId)] : totalDays;
}

int DailyPage::giftCoins(int giftId) const {
  return giftId >= 0 && size_t(giftId) < giftsReward.size() ? giftsReward[size_t(giftId)] : 0;
}

// The day is left out, so a gift has one mark per month: for gift 2 in March 2023 the prefix is
// followed by "2023-03-2". Changing this format would make gifts already claimed look unclaimed.
std::string DailyPage::giftKey(int giftId, const engine::LocalDate& date) {
  char month[8];
  std::snprintf(month, sizeof month, "%02d", date.month);
  return GameConstant::GiftClaimed + std::to_string(date.year) + "-" + month + "-" + std::to_string(giftId);
}

bool DailyPage::giftClaimed(int giftId, const engine::LocalDate& date) {
  return engine::Prefs::Store().GetInt(giftKey(giftId, date), 0) == 1;
}

void DailyPage::claimGift(int giftId, const engine::LocalDate& date) {
  engine::Prefs::Store().SetInt(giftKey(giftId, date), 1);
}

// Gives "none" for an id out of range and for a gift that refreshGifts has not reached yet.
std::string DailyPage::giftState(int giftId) const {
  return giftId >= 0 && giftId < kGiftCount && !giftStates_[size_t(giftId)].empty() ? giftStates_[size_t(giftId)]
                                                                                    : "none";
}

void DailyPage::refreshGifts(int totalDays, int finishedDays, const engine::LocalDate& date) {
  if (endDays) endDays->SetText(std::to_string(totalDays));
  // Listeners are cleared on every gift before new ones are added. The row is refreshed
  // repeatedly, and old listeners would otherwise act with outdated day counts and dates.
  for (engine::Node* gift : gifts)
    if (auto* button = gift->GetComponent<engine::Button>()) button->RemoveAllListeners();
  for (int i = 0; i < kGiftCount && size_t(i) < gifts.size(); ++i) {
    engine::Node* gift = gifts[size_t(i)];
    SetActive(Child(gift, "info"), false);
    // With a threshold of 7, six finished days leave the gift locked and seven open it. The
    // claimed mark is read only for a reached gift, so exactly one of the three pictures is
    // active.
    bool reached = finishedDays >= giftThreshold(i, totalDays);
    bool claimed = reached && giftClaimed(i, date);
    engine::Node* box = Child(gift, "Gift");
    SetActive(box, reached && !claimed);
    SetActive(Child(gift, "Image"), !reached);
    SetActive(Child(gift, "claimed"), claimed);
    if (reached && !claimed)
      if (auto* animator = AnimatorOf(box)) animator->Play("D_gift");
    giftStates_[size_t(i)] = !reached ? "locked" : claimed ? "claimed" : "open";
    // Lets the gift be tapped again; onGiftTap sets this to block further taps once the opening
    // has begun.
    giftOpened_[size_t(i)] = false;
    if (auto* button = gift->GetComponent<engine::Button>())
      button->AddListener([this, i, totalDays, finishedDays, date] { onGiftTap(i, totalDays, finishedDays, date); });
    else
      engine::Log::Warning("the gift " + gift->Path() + " has no button");
  }
}

void DailyPage::onGiftTap(int giftId, int totalDays, int finishedDays, engine::LocalDate date) {
  MusicController::PlayMusicByName("button", 1, 1);
  if (giftOpened_[size_t(giftId)]) return;
  engine::Node* gift = gifts[size_t(giftId)];
  if (finishedDays >= giftThreshold(giftId, totalDays)) {
    if (giftClaimed(giftId, currDate)) return;
    // Set before the delay, so quick taps during the opening animation cannot open the window
    // twice.
    giftOpened_[size_t(giftId)] = true;
    if (auto* animator = AnimatorOf(Child(gift, "Gift"))) animator->Play("D_gift_open");
    engine::Ref<DailyPage> self(this);
    engine::NewSequence()
        .AppendInterval(kGiftOpenSeconds)
        .AppendCallback([self, giftId, totalDays, finishedDays, date] {
          auto* page = self.Get();
          if (!page) return;
          MusicController::PlayMusicByName("open gift", 1, 1);
          // The window gets a redraw as its onClaimed callback. It reuses the day counts captured
          // at the tap and changes the row only through the newly stored mark.
          page->OnGiftClick(giftId, date, [self, totalDays, finishedDays, date] {
            if (auto* shown = self.Get()) shown->refreshGifts(totalDays, finishedDays, date);
          });
        })
        .SetTarget(this);
    return;
  }
  // A locked gift shows its hint alone: the others are hidden first, and the old timer is killed
  // so that it cannot cut short a hint shown again on the same gift.
  for (engine::Node* other : gifts) SetActive(Child(other, "info"), false);
  engine::Node* info = Child(gift, "info");
  SetActive(info, true);
  engine::Runtime::Get().Tweens().Kill(kWaitInfo);
  engine::Ref<engine::Node> shownInfo(info);
  engine::NewSequence()
      .AppendInterval(kInfoSeconds)
      .AppendCallback([shownInfo] { SetActive(shownInfo.Get(), false); })
      .SetId(kWaitInfo);
}

engine::Node* DailyPage::rewardsChild(const char* path) const { return Child(giftRewards, path); }

// Prepares the window for one gift. The claim button starts hidden and appears after
// kClaimDelaySeconds, while the video button is there from the start, under its loading mark when
// no video is ready.
void DailyPage::OnGiftClick(int giftId, const engine::LocalDate& date, std::function<void()> onClaimed) {
  if (!giftRewards) {
    engine::Log::Error("the daily page has no gift window: the gift cannot be claimed");
    return;
  }
  int32_t coins = giftCoins(giftId);
  if (engine::Node* label = rewardsChild("content/coin/coin num"))
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText("+" + std::to_string(coins));
  SetActive(rewardsChild("content/claim"), false);
  SetActive(rewardsChild("content/DoubleSlider/vedio btn/loading ads"), !VideoReady());
  // Makes the delayed steps and video results of the previous window stale before the flags below
  // are reset for this one.
  ++windowSerial_;
  giftsAfterWindow_ = onClaimed;
  rewardPaid_ = false;
  vedioPressed_ = false;
  if (rewardsWindow_)
    rewardsWindow_->DoPopShowAnimation();
  else
    giftRewards->SetActive(true);

  Rewire(rewardsChild("content/claim"), [this, giftId, date, onClaimed] { onClaimClick(giftId, date, onClaimed); });
  engine::Ref<DailyPage> self(this);
  int serial = windowSerial_;
  engine::NewSequence()
      .AppendInterval(kClaimDelaySeconds)
      .AppendCallback([self, serial] {
        auto* page = self.Get();
        // Without the serial check, the timer of an earlier window could reveal the claim button
        // of a newer one too soon.
        if (page && page->windowSerial_ == serial) SetActive(page->rewardsChild("content/claim"), true);
      })
      .SetTarget(this);
  // A video press in an earlier window may have left the slider's animator disabled.
  if (auto* slider = AnimatorOf(rewardsChild("content/DoubleSlider"))) slider->SetEnabled(true);
  Rewire(rewardsChild("content/DoubleSlider/vedio btn"),
         [this, giftId, date, onClaimed] { onRewardVideoClick(giftId, date, onClaimed); });
}

// A false result means that nothing was stored or credited, and both callers then leave the window
// and the row as they are.
bool DailyPage::payGift(int giftId, const engine::LocalDate& date, int32_t coins) {
  // Whichever of the claim and the video comes first pays; the other finds the gift paid.
  if (rewardPaid_ || giftClaimed(giftId, date)) {
    engine::Log::Warning(engine::Log::Cat("daily gift ", giftId, " of ", giftKey(giftId, date), " is paid already"));
    return false;
  }
  rewardPaid_ = true;
  // The coins are stored with the mark that they are paid, in one change.
  auto paid = engine::Prefs::Store().Together();
  // AddCoins credits the balance at once and only the flight plays on afterwards, so the mark and
  // the coins both fall within the group, which lasts until paid leaves scope.
  claimGift(giftId, date);
  if (auto* manager = GameManager::Instance())
    manager->AddCoins(coins, GameConstant::DailyGift, nullptr, "head");
  else
    engine::Log::Error("the daily gift cannot pay its coins: the scene has no game manager");
  return true;
}

void DailyPage::hideRewards() {
  if (rewardsWindow_)
    rewardsWindow_->DoPopHideAnimation();
  else if (giftRewards)
    giftRewards->SetActive(false);
}

void DailyPage::onClaimClick(int giftId, engine::LocalDate date, std::function<void()> onClaimed) {
  MusicController::PlayMusicByName("button", 1, 1);
  if (!payGift(giftId, date, giftCoins(giftId))) return;
  if (onClaimed) onClaimed();
  hideRewards();
}

void DailyPage::onRewardVideoClick(int giftId, engine::LocalDate date, std::function<void()> onClaimed) {
  MusicController::PlayMusicByName("button", 1, 1);
  if (vedioPressed_ || rewardPaid_) return;
  // Stopping the animator holds the slider still, because the factor is read from the visible
  // label only after the video has closed.
  if (auto* slider = AnimatorOf(rewardsChild("content/DoubleSlider"))) slider->SetEnabled(false);
  if (engine::Node* arrow = rewardsChild("content/DoubleSlider/DoubleArrow")) {
    // A punch still running is ended and the scale put back to 1, so repeated presses do not build
    // on a half-finished scale.
    engine::Runtime::Get().Tweens().Kill(arrow);
    arrow->LocalScale({1, 1, 1});
    engine::DOPunchScale(arrow, {0.5f, 0.5f, 0.5f}, kArrowPunchSeconds, 10, 1).SetEase(engine::Ease::Linear);
  }
  // Stays false when no video is ready, so the button can be pressed again later in the same
  // window.
  vedioPressed_ = VideoReady();
  engine::Ref<DailyPage> self(this);
  int serial = windowSerial_;
  engine::NewSequence()
      .AppendInterval(kVideoDelaySeconds)
      .AppendCallback([self, serial, giftId, date, onClaimed] {
        auto* page = self.Get();
        // The plain claim can be taken during the delay; the video must not start once the gift is
        // paid.
        if (!page || page->windowSerial_ != serial || page->rewardPaid_) return;
        page->startRewardVideo(giftId, date, onClaimed);
      })
      .SetTarget(this);
  StatisticsController::Log(GameConstant::VedioButtonClic,
                            {{"position", std::string(GameConstant::DailyGiftMultiesReward)}});
}

void DailyPage::startRewardVideo(int giftId, engine::LocalDate date, std::function<void()> onClaimed) {
  auto* manager = GameManager::Instance();
  if (!manager || !VideoReady()) {
    SetActive(rewardsChild("content/DoubleSlider/vedio btn/loading ads"), true);
    return;
  }
  // Set here as well, because a video may have become ready only during the delay after the press.
  vedioPressed_ = true;
  engine::Ref<DailyPage> self(this);
  int serial = windowSerial_;
  manager->ShowReward(GameConstant::DailyGiftMultiesReward, [self, serial, giftId, date, onClaimed](bool result) {
    auto* page = self.Get();
    if (page && page->windowSerial_ == serial) page->onRewardVideoClosed(result, giftId, date, onClaimed);
  });
}

void DailyPage::onRewardVideoClosed(bool result, int giftId, engine::LocalDate date, std::function<void()> onClaimed) {
  if (!result) return;  // nothing paid: the plain claim still can be taken
  // With a label of "x3" and a gift of 50 coins this pays 150. If the gift was paid in the
  // meantime, nothing more happens.
  if (!payGift(giftId, date, rewardMultiplier() * giftCoins(giftId))) return;
  hideRewards();
  if (onClaimed) onClaimed();
}

// Takes the number between the first "x" and the next one, or the end of the text: "x3" gives 3,
// and "x2 x5" gives 2 because trailing spaces are skipped. A label without "x", other text after
// the number, or a value outside 1 to 100 gives 1, so a bad label still pays the plain amount.
int DailyPage::rewardMultiplier() const {
  engine::Text* label = FirstVisibleText(rewardsChild("content/DoubleSlider/vedio btn"));
  std::string text = label ? label->GetText() : "";
  size_t x = text.find('x');
  size_t end = x == std::string::npos ? x : text.find('x', x + 1);
  std::string piece = x == std::string::npos ? "" : text.substr(x + 1, end == std::string::npos ? end : end - x - 1);
  char* parsed = nullptr;
  // An empty piece skips strtol and leaves parsed null, which is why the checks below test the
  // pointer before reading through it.
  long multiplier = piece.empty() ? 0 : std::strtol(piece.c_str(), &parsed, 10);
  while (parsed && *parsed == ' ') ++parsed;
  if (multiplier < 1 || multiplier > 100 || (parsed && *parsed)) {
    engine::Log::Warning("the gift window's multiplier label \"" + text +
                         "\" carries no factor: the plain amount pays");
    return 1;
  }
  return int(multiplier);
}

}  // namespace game
