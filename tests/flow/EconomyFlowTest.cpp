// Purchases, the interstitial pacing and rewarded videos of the game flow, in the real scene.
#include <tuple>

#include "FlowFixture.h"
#include "engine/ui/Button.h"
#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/economy/VESKIAPManager.h"
#include "game/home/HomePageManager.h"
#include "game/settings/AlertDialog.h"

namespace {

using game::ApplicationModel;
using game::GameConstant;
using game::HouseAds;
using game::MessageCenter;
using game::TaskType;

// Fixture for the money side of the flow: it starts from a fixed wall-clock time, records task
// changes, and keeps the ad facade with the house broker behind it, so that tests can script
// whether ads are ready and how they close.
class EconomyFlowTest : public FlowTest {
 protected:
  EconomyFlowTest() {
    rt.clock.SetUtcNowMicros(1'700'000'000LL * engine::Clock::kMicros);
    // The event is static and outlives the fixture, while the handler captures this. The id is
    // kept so that the destructor can remove it; otherwise a later task change would write into a
    // destroyed test.
    taskId = MessageCenter::OnTaskChanged.Add(
        [this](TaskType type, int32_t id, int32_t change) { tasks.emplace_back(type, id, change); });
    ads = game::VESKADManager::Instance();
    // The cast gives null unless the facade's instance is a HouseAds, and the tests use broker
    // without checking it.
    broker = dynamic_cast<HouseAds*>(ads->instance.get());
  }
  ~EconomyFlowTest() override { MessageCenter::OnTaskChanged.Remove(taskId); }

  // The facade keeps a gap of 30 wall-clock seconds after each ad.
  void PastTheAdGap() {
    // One second more than the gap, and wall time only, since the gap is not measured in scene
    // time.
    rt.clock.AdvanceWall(31 * engine::Clock::kMicros);
    rt.Frame();
  }
  // Enters a level as the main page does: the home screen goes once the curtain is down.
  void Enter(const std::string& id) {
    manager->GotoLevel(game::GameType::Main, id, [] {
      if (auto* home = game::HomePageManager::Instance()) home->Hide();
    });
    // The level must hold the default GATO package, so a test puts it in place with PutLocal
    // before entering. A failed assertion here returns from this helper only, not from the test
    // that called it.
    ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO"); }));
  }
  void Played(int total) { engine::Prefs::Store().SetInt(GameConstant::PlayedTotalLevel, total); }
  bool WaitShown() { return Find("Canvas/purchase wait")->ActiveSelf(); }
  bool AdBreakShown() { return Find("Canvas/ad break")->ActiveSelf(); }
  std::vector<engine::RecordingAnalytics::Event> Events(const std::string& name) const {
    return analytics->EventsNamed(name);
  }
  // A missing parameter yields a default-constructed value, so the comparison in the test reports
  // it instead of the lookup failing.
  static engine::AnalyticsValue Param(const engine::RecordingAnalytics::Event& event, const std::string& key) {
    for (auto& [name, value] : event.params)
      if (name == key) return value;
    return {};
  }
  using Alert = std::pair<std::string, std::string>;
  // The alert on screen, title and message; empty when none is.
  Alert OnScreenAlert() {
    auto* dialog = Find("alert")->GetComponent<game::AlertDialog>();
    if (!dialog->IsShowing()) return {};
    return {dialog->title->GetText(), dialog->message->GetText()};
  }
  static engine::AnalyticsValue Text(const char* text) { return std::string(text); }
  void Tap(const std::string& path) {
    auto* node = Find(path);
    ASSERT_TRUE(node && node->ActiveInHierarchy()) << path << " is not on screen";
    // This calls the button directly and skips the hit test, so a node lying over it would not
    // stop the click. Only its being active is checked above.
    node->GetComponent<engine::Button>()->Click();
  }

  std::vector<std::tuple<TaskType, int32_t, int32_t>> tasks;
  engine::Event<TaskType, int32_t, int32_t>::Id taskId = 0;
  game::VESKADManager* ads = nullptr;
  HouseAds* broker = nullptr;
};

TEST_F(EconomyFlowTest, InterstitialsWaitForFiveLevelsInAllAndThreeSinceTheLastAd) {
  broker->SetScriptedReady(true);
  struct Case {
    // Each of the first two cases misses one limit: 4 in all is below 5, and 2 since the last ad
    // is below 3. The third sits exactly on both limits and must pass.
    int total, sinceLastAd;
    bool shown;
  } cases[] = {{4, 9, false}, {5, 2, false}, {5, 3, true}, {40, 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " in all, " << c.sinceLastAd << " since the last ad");
    Played(c.total);
    manager->playedLvCount = c.sinceLastAd;
    manager->ShowInterAD("game_start");
    // The count drops to 0 as soon as the ad is accepted, before anything is on screen.
    EXPECT_EQ(manager->playedLvCount, c.shown ? 0 : c.sinceLastAd);
    // The checks fall at 0.6 s, with the ad break up, at 1.1 s, with the break gone, and at 2.1 s,
    // with the ad itself showing.
    rt.AdvanceSeconds(0.6);
    EXPECT_EQ(AdBreakShown(), c.shown) << "the ad break shows half a second in";
    rt.AdvanceSeconds(0.5);
    EXPECT_FALSE(AdBreakShown());
    rt.AdvanceSeconds(1);
    EXPECT_EQ(broker->Showing(), c.shown);
    if (broker->Showing()) broker->CloseShown(HouseAds::CloseResult::Closed);
    // The third case shows an ad, so without this step the fourth would fall into the gap and be
    // refused.
    PastTheAdGap();
  }
}

// 10 levels in all and 4 since the last ad pass both limits, so readiness alone stops the ad.
// Keeping the 4 means that the next chance can show one at once.
TEST_F(EconomyFlowTest, AnInterstitialThatIsNotReadyKeepsTheCount) {
  broker->SetScriptedReady(false);
  Played(10);
  manager->playedLvCount = 4;
  manager->ShowInterAD("game_start");
  rt.AdvanceSeconds(2);
  EXPECT_EQ(manager->playedLvCount, 4);
  EXPECT_FALSE(AdBreakShown());
  EXPECT_FALSE(broker->Showing());
}

TEST_F(EconomyFlowTest, ARewardedVideoResetsTheCountAndReportsTasksOnlyWhenWatched) {
  broker->SetScriptedReady(true);
  for (auto [close, rewarded] :
       {std::pair{HouseAds::CloseResult::Skip, false}, {HouseAds::CloseResult::Complete, true}}) {
    SCOPED_TRACE(rewarded ? "watched" : "skipped");
    tasks.clear();
    manager->playedLvCount = 2;
    // A list instead of a flag, so that a callback run twice would fail the comparison.
    std::vector<bool> closed;
    manager->ShowReward("shop_free", [&closed](bool result) { closed.push_back(result); });
    rt.Frame();
    ASSERT_TRUE(broker->Showing());
    broker->CloseShown(close);
    rt.Frame();
    EXPECT_EQ(closed, std::vector<bool>{rewarded});
    // A skipped video resets the count as well: the player has seen an ad either way, and only the
    // tasks depend on watching to the end.
    EXPECT_EQ(manager->playedLvCount, 0);
    decltype(tasks) expected;
    if (rewarded) expected = {{TaskType::Daily, 5, 1}, {TaskType::Main, 7, 1}};
    EXPECT_EQ(tasks, expected);
    PastTheAdGap();
  }
}

// The callback is not run with false here; it is not run at all. A caller that waits for it to
// tidy up would wait forever.
TEST_F(EconomyFlowTest, NoVideoReadyMeansNoVideoAndNoCallback) {
  broker->SetScriptedReady(false);
  bool called = false;
  manager->playedLvCount = 3;
  manager->ShowReward("shop_free", [&called](bool) { called = true; });
  rt.AdvanceSeconds(1);
  EXPECT_FALSE(broker->Showing());
  EXPECT_FALSE(called);
  EXPECT_EQ(manager->playedLvCount, 3);
}

TEST_F(EconomyFlowTest, ALatePurchaseOutlivesTheIndicatorAndIsStillGranted) {
  store->prices["240 Coins"] = "0,99 €";
  int granted = 0;
  manager->Purchase(
      "240 Coins", [&granted] { ++granted; }, "shop");
  EXPECT_TRUE(WaitShown());
  rt.AdvanceSeconds(5.05);
  EXPECT_FALSE(WaitShown()) << "the indicator stays 5 seconds at most";
  // Running out of time is not a failure: the indicator goes away silently because the store may
  // still answer, as it does here about 7 seconds after the request.
  EXPECT_EQ(OnScreenAlert(), Alert());
  rt.AdvanceSeconds(2);
  store->Finish("240 Coins", true);
  // No frame runs between Finish and this check, so the grant happens inside the store's answer.
  EXPECT_EQ(granted, 1);
  // The product name is not the amount: "240 Coins" announces 480.
  EXPECT_EQ(OnScreenAlert(), Alert("¡Enhorabuena!", "Has conseguido 480 monedas."));
  auto results = Events("store_purchase_result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Param(results[0], "name"), Text("240 Coins"));
  EXPECT_EQ(Param(results[0], "status"), Text("success"));
  EXPECT_EQ(Param(results[0], "price"), Text("0,99 €"));
  EXPECT_EQ(Param(results[0], "origin"), Text("shop"));
}

TEST_F(EconomyFlowTest, AFailedPurchaseGrantsNothingAndSaysSorry) {
  int granted = 0;
  // With next set, the store answers during Purchase itself, so the checks below need neither
  // Finish nor a frame.
  store->next = false;
  int32_t coins = ApplicationModel::DiamondCnt();
  manager->Purchase(
      "500 Coins", [&granted] { ++granted; }, "home_gift");
  EXPECT_FALSE(WaitShown()) << "the result hides the indicator at once";
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), coins);
  EXPECT_EQ(OnScreenAlert(), Alert("¡Lo siento!", "La compra falló"));
  auto results = Events("store_purchase_result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Param(results[0], "status"), Text("fail"));
  EXPECT_EQ(Param(results[0], "origin"), Text("home_gift"));
}

TEST_F(EconomyFlowTest, LevelThirteenOffersRemovingAdsOncePerTapAndNotOnceAdsAreGone) {
  PutLocal("13", Zip(GoodEntries()));
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry == 0 ? "first entry" : "second entry");
    Enter("13");
    rt.AdvanceSeconds(1.5);
    ASSERT_TRUE(Find("Canvas/remove ads pop")->ActiveSelf());
    EXPECT_GT(engine::Prefs::Store().GetInt(GameConstant::SpecialOffer1CntDownStartKey, 0), 0);
    Tap("Canvas/remove ads pop/content/purchase");
    // The total is 1 after the first entry and 2 after the second. If each showing hooked the
    // button up again, the second tap would send two requests and make it 3.
    EXPECT_EQ(store->requests.size(), size_t(entry + 1)) << "one purchase per tap, however often it was shown";
    // The purchase has to fail for the offer to come back on the next entry.
    store->Finish("Special Offer1", false);
    rt.AdvanceSeconds(1);
    manager->ReturnLevel();
  }
  int32_t coins = ApplicationModel::DiamondCnt();
  Enter("13");
  rt.AdvanceSeconds(1.5);
  store->next = true;
  Tap("Canvas/remove ads pop/content/purchase");
  rt.AdvanceSeconds(3);  // the coins fly to the counter
  EXPECT_EQ(ApplicationModel::DiamondCnt(), coins + 500);
  EXPECT_TRUE(ads->AdRemoved());
  manager->ReturnLevel();
  // Showing the offer writes this key, so removing it first lets the last check prove that the
  // offer was not started again.
  engine::Prefs::Store().DeleteKey(GameConstant::SpecialOffer1CntDownStartKey);
  Enter("13");
  rt.AdvanceSeconds(1.5);
  EXPECT_FALSE(Find("Canvas/remove ads pop")->ActiveSelf());
  EXPECT_FALSE(engine::Prefs::Store().HasKey(GameConstant::SpecialOffer1CntDownStartKey));
}

TEST_F(EconomyFlowTest, NoBannerDuringTheFirstFiveLevels) {
  PutLocal("42", Zip(GoodEntries()));
  broker->SetScriptedReady(true);
  for (auto [total, banner] : {std::pair{4, false}, {5, true}}) {
    SCOPED_TRACE(total);
    Played(total);
    Enter("42");
    rt.AdvanceSeconds(1);
    auto* strip = Find("ads/house banner");
    // The strip may not exist before a banner has been shown, so a missing node counts as no
    // banner.
    EXPECT_EQ(strip && strip->ActiveSelf(), banner);
    manager->ReturnLevel();
    rt.Frame();
  }
}

}  // namespace
