/*
 * Runs the house ads through loading, showing and closing, on simulated time. BootHouse sets a
 * load delay of 1 s, a close count of 3 s and a reward count of 5 s, and the tests step just short
 * of and just past these limits. Results are read from the facade's callbacks and from the cards
 * on screen.
 */
#include "AdWorld.h"
#include "support/LogCapture.h"

namespace {

using Close = game::HouseAds::CloseResult;

class HouseAdsTest : public AdWorld {
 protected:
  // The house ads as deployed, with the load delay and the counts given.
  void BootHouse(double fill = 1) {
    Boot({{"ads", {{"loadDelaySeconds", 1}, {"fill", fill}, {"interCloseAfterSeconds", 3}, {"rewardSeconds", 5}}}});
  }
};

TEST_F(HouseAdsTest, UnitsBecomeReadyAfterTheLoadDelay) {
  BootHouse();
  Advance(0.5);
  EXPECT_FALSE(ads->IsRewardReady("mute"));
  EXPECT_EQ(broker->SceneState("main_inter"), "loading");
  int readies = 0;
  ads->OnRewardReady.Add([&] { ++readies; });
  // 0.5 + 0.6 = 1.1 s, just past the delay of 1 s.
  Advance(0.6);
  EXPECT_TRUE(ads->IsRewardReady("mute"));
  EXPECT_TRUE(ads->IsInterReady("victory"));
  // The interstitial became ready in the same span without adding to this count.
  EXPECT_EQ(readies, 1);
}

TEST_F(HouseAdsTest, NoFillIsNeverReady) {
  BootHouse(0);
  // Thirty load delays, so a fill that merely came late would show up.
  Advance(30);
  EXPECT_FALSE(ads->IsRewardReady("mute"));
  EXPECT_FALSE(ads->IsInterReady("victory"));
  ads->ShowInter("victory", nullptr, false);
  EXPECT_FALSE(broker->Showing());
}

TEST_F(HouseAdsTest, SettingOutOfRangeFallsBackToItsDefault) {
  LogCapture log;
  // The value 2 is rejected with a log entry, and the unit still becomes ready in the usual time.
  BootHouse(2);
  EXPECT_TRUE(log.Has("ads.fill"));
  Advance(1.1);
  EXPECT_TRUE(ads->IsRewardReady("mute"));
}

TEST_F(HouseAdsTest, InterstitialCanBeClosedAfterItsCount) {
  BootHouse();
  Advance(1.1);
  int closes = 0;
  ads->ShowInter(
      "victory", [&] { ++closes; }, false);
  ASSERT_TRUE(Active("house inter"));
  EXPECT_EQ(TextOf("house inter/card/count"), "Puedes cerrarlo en 3");
  EXPECT_FALSE(Active("house inter/card/close btn"));
  // 0.9 s of the 3 remain and the label rounds them up to 1. The next second brings the total to
  // 3.1 and the close button appears.
  Advance(2.1);
  EXPECT_EQ(TextOf("house inter/card/count"), "Puedes cerrarlo en 1");
  EXPECT_FALSE(Active("house inter/card/close btn"));
  Advance(1);
  ASSERT_TRUE(Active("house inter/card/close btn"));
  Click("house inter/card/close btn");
  EXPECT_FALSE(Active("house inter"));
  EXPECT_EQ(closes, 1);
  // The next one loads again.
  EXPECT_FALSE(ads->IsInterReady("victory"));
  Advance(1.1);
  EXPECT_TRUE(ads->IsInterReady("victory"));
}

TEST_F(HouseAdsTest, RewardComesAfterTheCountThenTheCardCloses) {
  BootHouse();
  Advance(1.1);
  std::vector<bool> calls;
  ads->ShowReward("shop_free", [&](bool complete) { calls.push_back(complete); });
  ASSERT_TRUE(Active("house reward"));
  EXPECT_EQ(TextOf("house reward/card/count"), "Recompensa en 5 s");
  EXPECT_TRUE(Active("house reward/card/skip btn"));
  EXPECT_FALSE(Active("house reward/card/close btn"));
  // 4.9 s is just short of the 5 s count; the next step makes it 5.1.
  Advance(4.9);
  EXPECT_FALSE(ads->rewardComplete);
  Advance(0.2);
  EXPECT_TRUE(ads->rewardComplete);
  EXPECT_EQ(TextOf("house reward/card/count"), "¡Recompensa conseguida!");
  EXPECT_FALSE(Active("house reward/card/skip btn"));
  EXPECT_TRUE(calls.empty());  // paid on close, not before
  Click("house reward/card/close btn");
  EXPECT_FALSE(Active("house reward"));
  EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(HouseAdsTest, SkippedVideoPaysNothing) {
  BootHouse();
  Advance(1.1);
  std::vector<bool> calls;
  int skips = 0;
  ads->OnRewardSkip.Add([&] { ++skips; });
  ads->ShowReward("shop_free", [&](bool complete) { calls.push_back(complete); });
  Advance(2);
  Click("house reward/card/skip btn");
  EXPECT_FALSE(Active("house reward"));
  EXPECT_EQ(calls, std::vector<bool>{false});
  EXPECT_EQ(skips, 1);
  // The total is now 7 s, past the reward count, so a count still running after the skip would
  // have called back again.
  Advance(5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HouseAdsTest, OneCardAtATime) {
  BootHouse();
  Advance(1.1);
  ads->ShowReward("shop_free", nullptr);
  // The interstitial has had its 1.1 s to load, but reports not ready while the reward card is up.
  EXPECT_FALSE(ads->IsInterReady("victory"));
  ads->ShowInter("victory", nullptr, false);
  EXPECT_FALSE(Active("house inter"));
  EXPECT_TRUE(broker->CloseShown(Close::Closed));
  // The result tells whether a card was there to close: the first call closed it, so the second
  // finds none.
  EXPECT_FALSE(broker->CloseShown(Close::Closed));
}

}  // namespace
