/*
 * Drives the ad manager through a scripted broker that keeps an ad on screen until the test closes
 * it with a chosen result. A show request stores its callback in the manager, the close hands over
 * the result, and the tests check who is called, how often and with what. Requests may also be
 * refused, because ads were removed, the gap since the last ad is too short or an ad break is
 * running, and a refused request must leave no callback behind. The analytics recorder shows the
 * decision that was logged.
 */
#include <optional>

#include "AdWorld.h"
#include "game/core/GameConstant.h"
#include "support/LogCapture.h"

namespace {

using Close = game::HouseAds::CloseResult;
using Params = engine::AnalyticsParams;

class VESKADManagerTest : public AdWorld {
 protected:
  // Shows a rewarded video and records every call of its callback.
  void ShowReward(std::vector<bool>& calls, const std::string& position = "shop_free") {
    // The list is captured by reference, so it has to outlive the pending callback.
    ads->ShowReward(position, [&calls](bool complete) { calls.push_back(complete); });
  }
};

// The result the broker reports and the value the callback must receive for it.
struct CloseCase {
  Close result;
  bool rewarded;
};

class RewardCloseTest : public VESKADManagerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(RewardCloseTest, CallsBackOncePerShownVideo) {
  BootScripted();
  std::vector<bool> calls;
  ShowReward(calls);
  ASSERT_TRUE(broker->Showing());
  // Showing alone grants nothing; the callback waits for the close.
  EXPECT_TRUE(calls.empty());
  ASSERT_TRUE(broker->CloseShown(GetParam().result));
  EXPECT_EQ(calls, std::vector<bool>{GetParam().rewarded});
  // Both are back to their idle state after the close, so neither the old callback nor an old
  // result can leak into the next video.
  EXPECT_FALSE(ads->rewardCallBack);
  EXPECT_FALSE(ads->rewardComplete);
  // The next video does not call the old callback.
  std::vector<bool> later;
  ShowReward(later);
  broker->CloseShown(Close::Closed);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(later, std::vector<bool>{false});
}

// Complete alone earns the reward. Closed and Skip still call back, with false, so the caller
// learns that the video is over.
INSTANTIATE_TEST_SUITE_P(Results, RewardCloseTest,
                         ::testing::Values(CloseCase{Close::Complete, true}, CloseCase{Close::Closed, false},
                                           CloseCase{Close::Skip, false}));

// The manager holds a single reward callback, so a second request while the video is up takes the
// place of the first, whose caller is never told.
TEST_F(VESKADManagerTest, SecondShowRewardReplacesTheFirstCallback) {
  BootScripted();
  std::vector<bool> first, second;
  ShowReward(first);
  ShowReward(second);  // the video is already on screen: only the callback changes
  broker->CloseShown(Close::Complete);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(VESKADManagerTest, UnshownVideoCallbackIsReplacedByTheNextShow) {
  Boot();
  // With no video ready the request shows nothing, yet its callback stays pending until another
  // show replaces it.
  broker->SetScriptedReady(false);
  std::vector<bool> calls;
  ShowReward(calls);
  EXPECT_FALSE(broker->Showing());
  broker->SetScriptedReady(true);
  // A null callback replaces the pending one as well, so the completed close below has nobody to
  // call.
  ads->ShowReward("shop_free", nullptr);  // replaces it, as any later show does
  broker->CloseShown(Close::Complete);
  EXPECT_TRUE(calls.empty());
}

TEST_F(VESKADManagerTest, RemovedAdsKeepVideosButStopInterstitialsAndBanners) {
  BootScripted();
  ads->ShowBanner();
  ASSERT_TRUE(Active("house banner"));
  ads->RemoveAds();
  EXPECT_TRUE(ads->AdRemoved());
  // The purchase is written to the store at once, which is what lets a later run start with ads
  // removed.
  EXPECT_EQ(engine::Prefs::Store().GetInt(game::GameConstant::AdRemoved, 0), 1);
  EXPECT_FALSE(Active("house banner"));

  ads->ShowBanner();
  EXPECT_FALSE(Active("house banner"));
  EXPECT_FALSE(ads->IsInterReady("victory"));
  bool interCalled = false;
  ads->ShowInter(
      "victory", [&] { interCalled = true; }, false);
  EXPECT_FALSE(broker->Showing());

  // Drops what the calls above logged, so the single event expected below is the one from
  // IsRewardReady.
  analytics->TakeEvents();
  EXPECT_TRUE(ads->IsRewardReady("victory"));
  auto events = AdEvents();
  ASSERT_EQ(events.size(), 1u);
  // The third parameter is the reason. The video is ready even though ads were removed, and the
  // event says so with AdRemoved in place of "ready".
  EXPECT_EQ(events[0].params[2], (Params::value_type{"reason", std::string("AdRemoved")}));
  std::vector<bool> calls;
  ShowReward(calls);
  broker->CloseShown(Close::Complete);
  EXPECT_EQ(calls, std::vector<bool>{true});
  // Checked last, so it also proves that closing the video did not run the refused interstitial's
  // callback.
  EXPECT_FALSE(interCalled);
}

TEST_F(VESKADManagerTest, RemoveRewardNoAdsAlsoStopsVideos) {
  engine::Prefs::Store().SetInt(game::GameConstant::AdRemoved, 1);  // bought in an earlier run
  // Ads removed in the store stop videos only together with this setting; the test before keeps
  // them without it.
  BootScripted({{"removeRewardNoAds", true}});
  EXPECT_TRUE(ads->AdRemoved());
  EXPECT_FALSE(ads->IsRewardReady("victory"));
  std::vector<bool> calls;
  ShowReward(calls);
  EXPECT_FALSE(broker->Showing());
  // The refused request is dropped together with its callback and logs no ad event.
  EXPECT_FALSE(ads->rewardCallBack);
  EXPECT_TRUE(AdEvents().empty());
}

TEST_F(VESKADManagerTest, InterstitialWithinTheGapIsRefusedAndNeverCallsBack) {
  BootScripted({{"interAdProtectTime", 30}});
  int firstCalls = 0;
  ads->ShowInter(
      "victory", [&] { ++firstCalls; }, false);
  ASSERT_TRUE(broker->Showing());
  broker->CloseShown(Close::Closed);
  EXPECT_EQ(firstCalls, 1);

  // The wall clock drives the gap: at 29 s of 30 the interstitial is refused, and 2 s later, at 31
  // s, it is ready again.
  AdvanceWall(29);
  EXPECT_FALSE(ads->IsInterReady("victory"));
  int refusedCalls = 0;
  ads->ShowInter(
      "victory", [&] { ++refusedCalls; }, false);
  EXPECT_FALSE(broker->Showing());
  // Had the refused callback been kept, the close of the next interstitial could have run it by
  // mistake.
  EXPECT_FALSE(ads->interCallBack);

  AdvanceWall(2);
  EXPECT_TRUE(ads->IsInterReady("victory"));
  ads->ShowInter("victory", nullptr, false);
  EXPECT_TRUE(broker->Showing());
  broker->CloseShown(Close::Closed);
  EXPECT_EQ(refusedCalls, 0);
  EXPECT_EQ(firstCalls, 1);
}

TEST_F(VESKADManagerTest, RewardedCloseAlsoStartsTheGap) {
  BootScripted({{"interAdProtectTime", 30}});
  ads->ShowReward("shop_free", nullptr);
  broker->CloseShown(Close::Complete);
  // Only 10 of the 30 seconds have passed since the video, so the interstitial has to wait
  // although none was shown before.
  AdvanceWall(10);
  EXPECT_FALSE(ads->IsInterReady("victory"));
}

TEST_F(VESKADManagerTest, CallbackMayAskForTheNextAd) {
  BootScripted();
  std::vector<bool> calls;
  // The callback asks for another video while the first close is still being handled. The
  // manager's slot must therefore be emptied before the call; clearing it afterwards would wipe
  // the new request.
  ads->ShowReward("victory", [&](bool complete) {
    calls.push_back(complete);
    ads->ShowReward("victory", [&](bool again) { calls.push_back(again); });
  });
  broker->CloseShown(Close::Complete);
  ASSERT_TRUE(ads->rewardCallBack);  // the new request is kept, not wiped by the close
  Advance(0.1);
  broker->CloseShown(Close::Closed);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(VESKADManagerTest, AdBreakShowsForItsDurationBeforeTheInterstitial) {
  BootScripted();
  int calls = 0;
  ads->ShowInter(
      "victory", [&] { ++calls; }, true, 0.7);
  EXPECT_TRUE(Active("ad break"));
  EXPECT_FALSE(broker->Showing());
  // Adds 10 so that the final count tells the callbacks apart: 1 means only the first ran, 10 or
  // 11 that the refused one did.
  ads->ShowInter(
      "victory", [&] { calls += 10; }, true, 0.7);  // refused during the break
  // 0.6 s is short of the 0.7 s break; another 0.15 s makes 0.75 s, past its end, and the
  // interstitial takes over.
  Advance(0.6);
  EXPECT_TRUE(Active("ad break"));
  EXPECT_FALSE(broker->Showing());
  Advance(0.15);
  EXPECT_FALSE(Active("ad break"));
  EXPECT_TRUE(broker->Showing());
  EXPECT_EQ(ads->currentPosition, "victory");
  broker->CloseShown(Close::Closed);
  EXPECT_EQ(calls, 1);
}

TEST_F(VESKADManagerTest, AdEventsCarryTheDecision) {
  // Before the network probe answers (it is handed on at the next frame), the device's own state.
  engine::OverrideReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  BootScripted();
  // Supplies the stage number, which shows up as 12 in the show event and is absent from the
  // is_ready event.
  ads->StageCallee = [] { return 12; };
  analytics->TakeEvents();
  EXPECT_TRUE(ads->IsRewardReady("mute"));  // polled for a button: not logged
  EXPECT_TRUE(ads->IsInterReady("victory"));
  ads->ShowInter("victory", nullptr, false);
  auto events = AdEvents();
  ASSERT_EQ(events.size(), 2u);
  // Parameters compare as an ordered list, so their order is checked along with names, values and
  // types.
  EXPECT_EQ(events[0].params, (Params{{"netstate", std::string("wifi")},
                                      {"position", std::string("victory")},
                                      {"reason", std::string("ready")},
                                      {"game_type", std::string("default")},
                                      {"event_type", std::string("is_ready")},
                                      {"ad_type", std::string("inter")},
                                      {"ready", true}}));
  EXPECT_EQ(events[1].params, (Params{{"netstate", std::string("wifi")},
                                      {"position", std::string("victory")},
                                      {"reason", std::string("ready")},
                                      {"game_type", std::string("default")},
                                      {"event_type", std::string("show")},
                                      {"stage", int64_t(12)},
                                      {"ad_type", std::string("inter")},
                                      {"ready", true}}));
}

TEST_F(VESKADManagerTest, NegativeGapIsRefusedWithALogLine) {
  // Has to exist before the boot, which is when the setting is read and the bad value is logged.
  LogCapture log;
  BootScripted({{"interAdProtectTime", -5}});
  // The refused -5 leaves a gap of 0.
  EXPECT_EQ(ads->interAdProtectTime, 0);
  EXPECT_TRUE(log.Has("interAdProtectTime"));
}

}  // namespace
