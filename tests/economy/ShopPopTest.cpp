/*
 * Drives the shop pop-up through its close button and checks which offer appears afterwards: the
 * great deal until it is bought, then the special offer. The choice rests on stored preferences
 * and the wall clock, so the tests write preference keys or move the wall time between visits. The
 * helpers tap and then let half a second run, because the offer enters and leaves over time. A
 * purchase goes through the scripted store, whose answer has to be set before the tap.
 */
#include <string>
#include <vector>

#include "ShopFixture.h"

using game::GameConstant;

namespace {

constexpr const char* kOffer = "Canvas/shop offer pop";
// Stops holding the offer back once the wall clock has moved on a day, so it serves just the day
// on which the fixture starts.
constexpr const char* kGreatDealPopedToday = "today_greate_deal_poped_20260307";

class ShopPopTest : public ShopWorld {
 protected:
  // Leaves the shop pop-up and lets whatever offer it pops appear.
  void Leave() {
    Tap("Canvas/shop pop/content/close");
    EXPECT_FALSE(pop->GetNode()->ActiveSelf()) << "the pop-up closes at once";
    rt.AdvanceSeconds(0.5);
  }
  void OpenAndLeave() {
    Open(Shop::Pop);
    Leave();
  }
  bool OfferShown() { return Shown(kOffer); }
  std::string OfferTitle() { return TextAt(std::string(kOffer) + "/content/title"); }
  void CloseOffer() {
    Tap(std::string(kOffer) + "/content/close");
    rt.AdvanceSeconds(0.5);
    EXPECT_FALSE(OfferShown());
  }
};

}  // namespace

TEST_F(ShopPopTest, LeavingWithoutTheGreatDealPopsItOnceADay) {
  OpenAndLeave();
  ASSERT_TRUE(OfferShown());
  EXPECT_EQ(OfferTitle(), "¡Gran oferta!");
  EXPECT_TRUE(Shown(std::string(kOffer) + "/content/once only"));
  EXPECT_EQ(TextAt(std::string(kOffer) + "/content/purchase/label"), "0,99 €");
  EXPECT_EQ(Prefs().GetInt(kGreatDealPopedToday, 0), 1);
  CloseOffer();

  OpenAndLeave();
  EXPECT_FALSE(OfferShown()) << "twice the same day";

  AdvanceWall(24 * kHour);
  OpenAndLeave();
  EXPECT_TRUE(OfferShown()) << "the next day";
}

TEST_F(ShopPopTest, AGreatDealPoppedByTheMainPageTodayIsNotPoppedAgain) {
  Prefs().SetInt(kGreatDealPopedToday, 1);
  OpenAndLeave();
  EXPECT_FALSE(OfferShown());
}

TEST_F(ShopPopTest, OnceTheGreatDealIsBoughtLeavingPopsTheSpecialOfferEvery49Hours) {
  Prefs().SetInt(GameConstant::GreatDealPurchased, 1);
  OpenAndLeave();
  ASSERT_TRUE(OfferShown());
  EXPECT_EQ(OfferTitle(), "¡Oferta especial!");
  EXPECT_FALSE(Shown(std::string(kOffer) + "/content/once only"));
  EXPECT_EQ(TextAt(std::string(kOffer) + "/content/coins"), "+ 1500");
  // Showing the special offer writes its start time, and both the 48-hour row and the 49-hour wait
  // are measured from it.
  int64_t started = Prefs().GetInt(GameConstant::SpecialOffer4CntDownStartKey, 0);
  EXPECT_NEAR(double(started), double(Now()), 1);
  CloseOffer();
  Open(Shop::Pop);
  EXPECT_TRUE(RowShown(Shop::Pop, "sp4")) << "the offer's 48-hour window has started";
  Leave();
  EXPECT_FALSE(OfferShown());

  // 176400 is 49 × 3600 seconds. Counting from the stored start rather than from now cancels the
  // time the steps above have used, so the clock lands exactly on the limit, which is still too
  // early.
  AdvanceWall(started + 176400 - Now());
  OpenAndLeave();
  EXPECT_FALSE(OfferShown()) << "49 hours exactly";
  // The row's 48 hours ended an hour ago while the pop waits for 49, so in between neither is
  // shown.
  EXPECT_FALSE(RowShown(Shop::Pop, "sp4"));

  AdvanceWall(2);
  OpenAndLeave();
  EXPECT_TRUE(OfferShown());
  // The second showing starts the countdown afresh.
  EXPECT_NEAR(double(Prefs().GetInt(GameConstant::SpecialOffer4CntDownStartKey, 0)), double(Now()), 1);
}

TEST_F(ShopPopTest, TheOfferPopSellsWhatItShowsAndHidesNoRow) {
  struct Case {
    bool greatDealBought;
    const char* product;
    const char* origin;
  };
  // The cases share one world and their order matters: once the great deal counts as purchased,
  // leaving pops the special offer instead.
  for (Case c : {Case{false, "Great Deal1", "shop_pop_greatdeal1"}, Case{true, "Special Offer4", "shop_pop_sp4"}}) {
    if (c.greatDealBought) Prefs().SetInt(GameConstant::GreatDealPurchased, 1);
    OpenAndLeave();
    ASSERT_TRUE(OfferShown()) << c.product;
    int32_t hints = game::ApplicationModel::HintCnt();
    // Makes the store answer the coming purchase with success.
    store->next = true;
    Tap(std::string(kOffer) + "/content/purchase");
    rt.AdvanceSeconds(4);
    EXPECT_FALSE(OfferShown());
    EXPECT_EQ(store->requests.back(), c.product);
    EXPECT_GT(game::ApplicationModel::HintCnt(), hints);
    auto results = EventsNamed("store_purchase_result");
    ASSERT_FALSE(results.empty());
    // The origin is compared as the last parameter, so a parameter added after it would fail this
    // check.
    EXPECT_EQ(results.back().params.back(),
              (std::pair<std::string, engine::AnalyticsValue>{"origin", std::string(c.origin)}));
    if (!c.greatDealBought) {
      EXPECT_TRUE(Find(RowPath(Shop::Pop, "great deal"))->ActiveSelf()) << "the rows wait for the next refresh";
    }
  }
}

TEST_F(ShopPopTest, AnOfferThatIsStillAppearingBuysNothingOfTheLastOne) {
  OpenAndLeave();
  CloseOffer();
  // The first visit left the great deal as the last offer shown; with this set, the next one is
  // the special offer.
  Prefs().SetInt(GameConstant::GreatDealPurchased, 1);
  Open(Shop::Pop);
  // Leave() would let the entrance finish, so the button is tapped directly and no time passes.
  Tap("Canvas/shop pop/content/close");
  Tap(std::string(kOffer) + "/content/purchase");  // during the entrance
  EXPECT_TRUE(store->requests.empty());
}

TEST_F(ShopPopTest, TheBannerStaysHiddenWhileThePopUpIsOpenAndComesBackOnLeaving) {
  Open(Shop::Pop);
  EXPECT_FALSE(Shown("ads/house banner"));
  ads->ShowBanner();  // anything that shows it meanwhile
  rt.AdvanceSeconds(1.1);
  EXPECT_FALSE(Shown("ads/house banner"));
  Leave();
  EXPECT_TRUE(Shown("ads/house banner"));
}
