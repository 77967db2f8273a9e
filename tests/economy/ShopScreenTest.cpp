/*
 * Runs one set of expectations against the shop page and the shop pop-up, both reached through the
 * fixture's Screen and RowPath. A typical test writes preferences for countdown starts, purchases
 * or videos left, opens the screen so that the rows are worked out from them, then taps and reads
 * what is shown, granted and logged. The wall clock is scripted, so the end of an offer's window
 * and midnight can be met to the second.
 */
#include <string>
#include <vector>

#include "ShopFixture.h"

using Close = game::HouseAds::CloseResult;
using game::GameConstant;

namespace {

// Ties a row's node name to the product id it sells and the coins it gives without a bonus.
struct Pack {
  const char* row;
  const char* product;
  int coins;
};
constexpr Pack kPacks[] = {{"coins 240", "240 Coins", 240},
                           {"coins 500", "500 Coins", 500},
                           {"coins 1200", "1200 Coins", 1200},
                           {"coins 2600", "2600 Coins", 2600}};

// Names the two runs, so a failure reads as Page or Pop instead of a parameter index.
std::string Name(const ::testing::TestParamInfo<Shop>& info) { return info.param == Shop::Page ? "Page" : "Pop"; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothScreens, BothShops, ::testing::Values(Shop::Page, Shop::Pop), Name);

TEST_P(BothShops, ANewInstallShowsTheStandingRowsEachPackWithItsFirstPurchaseBonus) {
  Open(GetParam());
  EXPECT_FALSE(RowShown(GetParam(), "sp1"));
  EXPECT_FALSE(RowShown(GetParam(), "sp4"));
  EXPECT_TRUE(RowShown(GetParam(), "great deal"));
  EXPECT_TRUE(RowShown(GetParam(), "remove ads"));
  for (const Pack& pack : kPacks) {
    std::string row = RowPath(GetParam(), pack.row);
    EXPECT_TRUE(Shown(row + "/first bonus")) << pack.row;
    EXPECT_FALSE(Shown(row + "/product")) << pack.row;
    // The first purchase pays double, so the badge of the 240 pack says 480. Its price is $9.99,
    // from the nine characters of "240 Coins".
    EXPECT_EQ(TextAt(row + "/first bonus/amount"), std::to_string(2 * pack.coins));
    EXPECT_EQ(TextAt(row + "/buy btn/price"), PriceOf(pack.product));
  }
  EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/left/label")), "5");
  EXPECT_TRUE(RowShown(GetParam(), "free video/can vedio"));
  EXPECT_FALSE(RowShown(GetParam(), "free video/can not vedio"));
  EXPECT_FLOAT_EQ(Screen(GetParam()).scroll->Content()->SizeDelta().y, 12 * 250.f)
      << "as tall as its twelve shown rows, without sp1 and sp4";
}

TEST_P(BothShops, TheSpecialOffer1RowShowsForUnder48HoursAfterLevel13WhileAdsShow) {
  // A null countdown skips the label check. The case that removes ads must stay last, since
  // nothing puts them back for a later one.
  struct Case {
    int64_t elapsed;
    bool adsRemoved, shown;
    const char* countdown;
  };
  // The row's label counts the window down: 0.6 s after it showed 47:00:00.
  for (Case c : {Case{kHour, false, true, "46:59:59"}, Case{47 * kHour + 59 * 60 + 59, false, true, nullptr},
                 Case{48 * kHour, false, false, nullptr}, Case{kHour, true, false, nullptr}}) {
    // Backdating the start, instead of moving the clock, puts the case at its elapsed time: one
    // hour used leaves 47:00:00, and 172799 s leaves one last second. The value fits the cast, as
    // about 1.77 billion is below the 32-bit limit of 2147483647.
    Prefs().SetInt(GameConstant::SpecialOffer1CntDownStartKey, int32_t(Now() - c.elapsed));
    if (c.adsRemoved) ads->RemoveAds();
    Open(GetParam());
    EXPECT_EQ(RowShown(GetParam(), "sp1"), c.shown) << c.elapsed;
    if (c.countdown) {
      EXPECT_EQ(TextAt(RowPath(GetParam(), "sp1/timer/label")), c.countdown);
    }
    EXPECT_EQ(RowShown(GetParam(), "remove ads"), !c.adsRemoved);
    // A visible sp1 makes 13 rows, or 3250 units; removed ads take away both sp1 and the remove
    // ads row, leaving 11 rows, or 2750.
    int rows = 12 + (c.shown ? 1 : 0) - (c.adsRemoved ? 1 : 0);
    EXPECT_FLOAT_EQ(Screen(GetParam()).scroll->Content()->SizeDelta().y, rows * 250.f) << "no band below the last row";
  }
}

TEST_P(BothShops, TheSpecialOffer4RowShowsInItsWindowOnlyOnceTheGreatDealIsBought) {
  struct Case {
    bool greatDealBought;
    int64_t elapsed;
    bool shown;
  };
  // The unbought case must come first, because the purchase flag stays set for the rest of the
  // loop. 172800 s is 48 hours, so the window is closed on the very second it is reached.
  for (Case c : {Case{false, 0, false}, Case{true, 172799, true}, Case{true, 172800, false}}) {
    if (c.greatDealBought) Prefs().SetInt(GameConstant::GreatDealPurchased, 1);
    Prefs().SetInt(GameConstant::SpecialOffer4CntDownStartKey, int32_t(Now() - c.elapsed));
    Open(GetParam());
    EXPECT_EQ(RowShown(GetParam(), "sp4"), c.shown) << c.elapsed;
    EXPECT_EQ(RowShown(GetParam(), "great deal"), !c.greatDealBought);
  }
}

TEST_P(BothShops, TheFifthVideoOfTheDayCountsDownToMidnightAndTheNewDayHasFiveAgain) {
  rt.clock.SetUtcNowMicros((kStart + 12 * kHour + 58 * 60) * engine::Clock::kMicros);  // 23:58 local
  const std::string today = "shop_free20260307";
  // The dated key holds the videos left, not those watched, so 1 leaves the fifth of the day.
  Prefs().SetInt(today, 1);
  Open(GetParam());
  int32_t coins = game::ApplicationModel::DiamondCnt();
  WatchVideo(GetParam(), Close::Complete);

  EXPECT_EQ(Prefs().GetInt(today, -1), 0);
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), coins + 40);
  EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/left/label")), "0");
  EXPECT_FALSE(RowShown(GetParam(), "free video/can vedio"));
  ASSERT_TRUE(RowShown(GetParam(), "free video/can not vedio"));
  // Two minutes remained at 23:58, and opening the screen and watching take 4.6 simulated seconds,
  // so the last digit is left unchecked.
  EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/can not vedio/time")).substr(0, 7), "00:01:5");

  // Carries the open screen past midnight without another Open, so the row has to change by
  // itself. The 0 stored above belongs to the old date and does not limit the new one.
  rt.AdvanceSeconds(120);
  EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/left/label")), "5");
  EXPECT_TRUE(RowShown(GetParam(), "free video/can vedio"));
  EXPECT_FALSE(RowShown(GetParam(), "free video/can not vedio"));
}

TEST_P(BothShops, NoVideoLeftUnderASecondBeforeMidnightWaitsForTheNewDay) {
  rt.clock.SetUtcNowMicros((kStart + 13 * kHour - 1) * engine::Clock::kMicros + 400'000);  // 23:59:59.4 local
  Prefs().SetInt("shop_free20260307", 0);
  Open(GetParam());
  EXPECT_TRUE(RowShown(GetParam(), "free video/can not vedio"));
  rt.AdvanceSeconds(0.5);
  EXPECT_TRUE(RowShown(GetParam(), "free video/can vedio"));
  EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/left/label")), "5");
}

TEST_P(BothShops, AVideoNotWatchedToItsEndPaysNothingAndKeepsTheCount) {
  // Neither result uses up a video, so the second round starts with five again.
  for (Close result : {Close::Closed, Close::Skip}) {
    Open(GetParam());
    int32_t coins = game::ApplicationModel::DiamondCnt();
    WatchVideo(GetParam(), result);
    EXPECT_EQ(game::ApplicationModel::DiamondCnt(), coins);
    EXPECT_EQ(Screen(GetParam()).getVedioFreeTimeLeft(), 5);
    EXPECT_EQ(TextAt(RowPath(GetParam(), "free video/left/label")), "5");
  }
}

TEST_P(BothShops, EveryVideoClickIsLoggedAndWithoutAReadyVideoNothingElseHappens) {
  Open(GetParam());
  broker->SetScriptedReady(false);
  Tap(RowPath(GetParam(), "free video/can vedio/vedio btn"));
  EXPECT_FALSE(broker->Showing());
  // WatchVideo makes a video ready and taps again, so two clicks are logged but one video is used,
  // leaving 4.
  WatchVideo(GetParam(), Close::Complete);
  auto clicks = EventsNamed("game_video_button_click");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].params, (engine::AnalyticsParams{{"position", std::string("shop_free")}}));
  EXPECT_EQ(Screen(GetParam()).getVedioFreeTimeLeft(), 4);
}

TEST_P(BothShops, ACoinPackLosesItsFirstPurchaseBadgeOnceBought) {
  Open(GetParam());
  int32_t coins = game::ApplicationModel::DiamondCnt();
  Buy(GetParam(), "coins 500");
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), coins + 1000);
  std::string row = RowPath(GetParam(), "coins 500");
  EXPECT_FALSE(Shown(row + "/first bonus"));
  EXPECT_TRUE(Shown(row + "/product"));
  EXPECT_EQ(TextAt(row + "/product/amount"), "500");
  EXPECT_TRUE(Shown(RowPath(GetParam(), "coins 240/first bonus"))) << "each pack has its own bonus";
  auto results = EventsNamed("store_purchase_result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].params.back(), (std::pair<std::string, engine::AnalyticsValue>{"origin", std::string("shop")}));
}

TEST_P(BothShops, AnOfferBoughtFromItsRowHidesThatRowAndRemoveAdsWaitsForTheNextRefresh) {
  Prefs().SetInt(GameConstant::SpecialOffer1CntDownStartKey, int32_t(Now() - kHour));
  Open(GetParam());
  Buy(GetParam(), "great deal");
  EXPECT_FALSE(RowShown(GetParam(), "great deal"));
  EXPECT_EQ(Prefs().GetInt(GameConstant::GreatDealPurchased, 0), 1);
  Buy(GetParam(), "sp1");
  EXPECT_FALSE(RowShown(GetParam(), "sp1"));
  EXPECT_TRUE(ads->AdRemoved());

  // sp4 needs both the great deal bought above and a running window, and the rows are worked out
  // anew on Open, so the key is written first.
  Prefs().SetInt(GameConstant::SpecialOffer4CntDownStartKey, int32_t(Now()));
  Open(GetParam());
  ASSERT_TRUE(RowShown(GetParam(), "sp4"));
  Buy(GetParam(), "sp4");
  EXPECT_FALSE(RowShown(GetParam(), "sp4"));
  EXPECT_EQ(store->requests, (std::vector<std::string>{"Great Deal1", "Special Offer1", "Special Offer4"}));
}

TEST_P(BothShops, RemoveAdsBoughtFromItsRowStaysUntilTheNextRefresh) {
  Open(GetParam());
  Buy(GetParam(), "remove ads");
  EXPECT_TRUE(ads->AdRemoved());
  EXPECT_TRUE(RowShown(GetParam(), "remove ads"));
  Screen(GetParam()).Refresh();
  EXPECT_FALSE(RowShown(GetParam(), "remove ads"));
}

TEST_P(BothShops, AFailedPurchaseGrantsNothingAndHidesNoRow) {
  Open(GetParam());
  int32_t coins = game::ApplicationModel::DiamondCnt();
  // Buy is not used, since it scripts the store to succeed.
  store->next = false;
  Tap(RowPath(GetParam(), "great deal/buy btn"));
  rt.AdvanceSeconds(4);
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), coins);
  EXPECT_TRUE(RowShown(GetParam(), "great deal"));
  // HasKey is stricter than reading 0: a failed purchase must not write the flag at all.
  EXPECT_FALSE(Prefs().HasKey(GameConstant::GreatDealPurchased));
}
