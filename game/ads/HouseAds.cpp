/*
 * Runs two ad units, inter and reward, through idle, loading, ready and showing, and draws them as
 * cards that are built once and then reused. Load starts the wait, Tick moves the clock and fills
 * a unit, Show puts its card up, and Finish takes it down and raises the closing events. One
 * pointer to the card on screen blocks both units. InitAd has to supply the root before anything
 * can be drawn, and without Tick neither loading nor a countdown advances.
 */
#include "game/ads/HouseAds.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using engine::Log;

// A setting outside [min, max] is a deployment mistake: say so and keep the default.
double Setting(std::string_view key, double fallback, double min, double max) {
  double value = engine::Settings::Current().Get<double>(key, fallback);
  // NaN fails both comparisons, so it too ends at the fallback.
  if (value >= min && value <= max) return value;
  Log::Warning(Log::Cat("house ads: ", key, " = ", value, " is out of [", min, ", ", max, "]; using ", fallback));
  return fallback;
}

constexpr double kLongest = 3600;

}  // namespace

HouseAds::HouseAds()
    : loadDelay_(Setting("ads.loadDelaySeconds", 1, 0, kLongest)),
      fill_(Setting("ads.fill", 1, 0, 1)),
      interCloseAfter_(Setting("ads.interCloseAfterSeconds", 3, 0, kLongest)),
      rewardSeconds_(Setting("ads.rewardSeconds", 5, 0, kLongest)) {}

void HouseAds::InitAd(engine::Node* root) { root_ = root; }

// A card on screen makes both units unready, even against a script that says ready.
bool HouseAds::Ready(const Unit& unit) const {
  if (unit.state == State::Showing || shown_) return false;
  return scriptedReady_ ? *scriptedReady_ : unit.state == State::Ready;
}

bool HouseAds::IsRewardReady(const std::string&) { return Ready(reward_); }
bool HouseAds::IsInterReady(const std::string&) { return Ready(inter_); }

// A loaded unit held back by the script or by the other card reads as "idle", since only Loading
// is told apart at the end.
std::string HouseAds::SceneState(const std::string& scene) {
  const Unit& unit = UnitOf(scene);
  if (unit.state == State::Showing) return "showing";
  if (Ready(unit)) return "ready";
  return unit.state == State::Loading ? "loading" : "idle";
}

void HouseAds::LoadInter(const std::string&) { Load(inter_); }
void HouseAds::LoadReward(const std::string&) { Load(reward_); }

// Only an idle unit starts, so a repeated call does not push back a wait already running.
void HouseAds::Load(Unit& unit) {
  if (unit.state != State::Idle) return;
  unit.state = State::Loading;
  unit.readyAt = now_ + loadDelay_;
}

void HouseAds::Tick(double realSeconds) {
  now_ = realSeconds;
  for (Unit* unit : {&inter_, &reward_}) {
    if (unit->state != State::Loading || now_ < unit->readyAt) continue;
    // At fill 1 no random number is drawn; at 0.25 a draw of 0.3 fails and the unit waits another
    // delay.
    if (fill_ >= 1 || engine::Runtime::Get().random.Value() < fill_) {
      unit->state = State::Ready;
      if (unit == &reward_) OnRewardReady();
    } else {
      unit->readyAt = now_ + loadDelay_;  // no fill this time: ask again
    }
  }
  if (shown_) RefreshCount(*shown_);
}

void HouseAds::ShowInter(const std::string&) { Show(inter_, interCard_); }
void HouseAds::ShowReward(const std::string&) { Show(reward_, rewardCard_); }

void HouseAds::Show(Unit& unit, Card& card) {
  if (!Ready(unit)) return;
  // Both are set before the card is built, because Finish on the failure path reads shown_.
  unit.state = State::Showing;
  shown_ = &card;
  if (!BuildCard(card)) {
    // Nothing can be drawn: end at once, so that no caller waits for a close that never comes.
    Log::Error(Log::Cat("house ads: the card ", card.prefab, " cannot be shown"));
    Finish(CloseResult::Closed);
    return;
  }
  card.counted = false;
  card.endsAt = now_ + (&card == &rewardCard_ ? rewardSeconds_ : interCloseAfter_);
  card.close->GetNode()->SetActive(false);
  if (card.skip) card.skip->GetNode()->SetActive(true);
  card.node->SetActive(true);
  RefreshCount(card);
}

bool HouseAds::BuildCard(Card& card) {
  if (card.node) return true;
  if (!root_) return false;
  engine::Node* node = engine::Layouts::Instantiate(card.prefab, root_);
  if (!node) return false;
  auto text = [node](const char* path) {
    engine::Node* n = node->Find(path);
    return n ? n->GetComponent<engine::Text>() : nullptr;
  };
  auto button = [node](const char* path) {
    engine::Node* n = node->Find(path);
    return n ? n->GetComponent<engine::Button>() : nullptr;
  };
  card.count = text("card/count");
  card.close = button("card/close btn");
  card.skip = button("card/skip btn");
  bool reward = &card == &rewardCard_;
  if (!card.count || !card.close || (reward && !card.skip)) {
    Log::Error(Log::Cat("house ads: the layout ", card.prefab, " lacks its count, close or skip node"));
    engine::Node::Destroy(node);
    return false;
  }
  // Stored only once the needed parts are found, so after a failed build the next show tries
  // again.
  card.node = node;
  // The capture by reference holds because the cards are members of this object; the test ignores
  // a press once the card is down.
  card.close->AddListener([this, &card] {
    if (shown_ == &card) Finish(CloseResult::Closed);
  });
  if (reward)
    card.skip->AddListener([this, &card] {
      if (shown_ == &card) Finish(CloseResult::Skip);
    });
  return true;
}

void HouseAds::RefreshCount(Card& card) {
  if (!card.node) return;
  bool reward = &card == &rewardCard_;
  double left = card.endsAt - now_;
  if (left > 0) {
    // Rounded up: 2.1 seconds left reads as 3, and 0 is never displayed.
    int seconds = int(std::ceil(left));
    card.count->SetText(reward ? Log::Cat("Recompensa en ", seconds, " s") : Log::Cat("Puedes cerrarlo en ", seconds));
    return;
  }
  if (card.counted) return;
  // Set before the event, so that a handler leading back here cannot pay twice.
  card.counted = true;
  card.count->SetText(reward ? "¡Recompensa conseguida!" : "");
  card.close->GetNode()->SetActive(true);
  if (reward) {
    card.skip->GetNode()->SetActive(false);
    OnRewardComplete();
  }
}

bool HouseAds::CloseShown(CloseResult result) {
  if (!shown_) return false;
  Finish(result);
  return true;
}

void HouseAds::Finish(CloseResult result) {
  Card& card = *shown_;
  bool reward = &card == &rewardCard_;
  // Cleared, with the unit made idle, before any event, so a handler can already load again or
  // show the other card.
  shown_ = nullptr;
  if (card.node) card.node->SetActive(false);
  (reward ? reward_ : inter_).state = State::Idle;
  if (!reward) {
    OnInterClose();
    return;
  }
  // Ending early as Complete still pays, once; a countdown that ran out has already paid.
  if (result == CloseResult::Complete && !card.counted) {
    card.counted = true;
    OnRewardComplete();
  }
  if (result == CloseResult::Skip) OnRewardSkip();
  OnRewardClose();
}

void HouseAds::ShowBanner() {
  // A banner that could not be built is tried again at the next call.
  if (!banner_ && root_) banner_ = engine::Layouts::Instantiate("house_banner", root_);
  if (banner_)
    banner_->SetActive(true);
  else
    Log::Error("house ads: the banner cannot be shown");
}

void HouseAds::HideBanner() {
  if (banner_) banner_->SetActive(false);
}

}  // namespace game
