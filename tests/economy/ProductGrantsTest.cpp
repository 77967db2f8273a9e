// What each product gives once bought, outside any screen (no coin flight: coins land at once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/economy/ProductGrants.h"
#include "support/HeadlessGame.h"

namespace {

using game::ApplicationModel;
using game::ProductGrants;

// The counts are set to zero, so a test that keeps this store can compare plain totals. The table
// test installs a new store for each case and starts from the game's own first values instead.
class ProductGrantsTest : public ::testing::Test {
 protected:
  ProductGrantsTest() {
    StartHeadlessGame();
    ApplicationModel::DiamondCnt(0);
    ApplicationModel::HintCnt(0);
    ApplicationModel::DeleteCnt(0);
  }
  engine::Runtime rt;
};

TEST_F(ProductGrantsTest, EachProductGivesItsCoinsHintsAndDeletes) {
  struct Case {
    const char* product;
    int32_t coins, hints, deletes;
    bool removesAds;
  } cases[] = {
      {"240 Coins", 480, 0, 0, false},       {"500 Coins", 1000, 0, 0, false},
      {"1200 Coins", 2400, 0, 0, false},     {"2600 Coins", 5200, 0, 0, false},
      {"RemoveAds", 0, 0, 0, true},          {"Special Offer1", 500, 0, 0, true},
      {"Special Offer2", 200, 4, 4, false},  {"Special Offer3", 2000, 4, 4, false},
      {"Special Offer4", 1500, 5, 5, false}, {"Great Deal1", 1000, 1, 1, false},
      {"Master Bundle1", 800, 2, 2, false},  {"Super Bundle1", 1600, 4, 4, false},
      {"Mega Bundle1", 3800, 8, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    // A new store brings back the starting 200 coins, 2 hints and 2 deletes. It also drops the ads
    // flag and the first-purchase marks, which would otherwise carry over to the next case.
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    rt.Frame();
    // Must be asked before Grant, which marks a coin pack as bought and so ends its doubling.
    EXPECT_EQ(ProductGrants::CoinsFor(c.product), c.coins);
    EXPECT_TRUE(ProductGrants::Grant(c.product));
    EXPECT_EQ(ApplicationModel::DiamondCnt(), 200 + c.coins);
    EXPECT_EQ(ApplicationModel::HintCnt(), 2 + c.hints);
    EXPECT_EQ(ApplicationModel::DeleteCnt(), 2 + c.deletes);
    EXPECT_EQ(engine::Prefs::Store().GetInt(game::GameConstant::AdRemoved, 0) == 1, c.removesAds);
  }
}

TEST_F(ProductGrantsTest, ACoinPackDoublesOnlyItsOwnFirstPurchase) {
  ProductGrants::Grant("500 Coins");
  EXPECT_EQ(engine::Prefs::Store().GetInt(game::GameConstant::Coin500Purchased, 0), 1);
  EXPECT_EQ(ProductGrants::CoinsFor("500 Coins"), 500);
  EXPECT_EQ(ProductGrants::CoinsFor("2600 Coins"), 5200) << "the other packs keep their bonus";
  ProductGrants::Grant("500 Coins");
  // The first purchase pays 1000 and the second 500, on a balance that began at zero.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 1500);
}

TEST_F(ProductGrantsTest, TheGreatDealIsMarkedAndTheMegaBundleAddsDeletesFirst) {
  // Each grant announces hints and deletes once, so four entries show the order inside both
  // products: the Mega Bundle gives deletes first, the Great Deal hints first.
  std::vector<std::string> order;
  auto hints = game::MessageCenter::OnHintCntChanged.Add([&](int32_t) { order.push_back("hints"); });
  auto deletes = game::MessageCenter::OnDeleteCntChanged.Add([&](int32_t) { order.push_back("deletes"); });
  ProductGrants::Grant("Mega Bundle1");
  ProductGrants::Grant("Great Deal1");
  game::MessageCenter::OnHintCntChanged.Remove(hints);
  game::MessageCenter::OnDeleteCntChanged.Remove(deletes);
  EXPECT_EQ(order, (std::vector<std::string>{"deletes", "hints", "hints", "deletes"}));
  EXPECT_EQ(engine::Prefs::Store().GetInt(game::GameConstant::GreatDealPurchased, 0), 1);
}

TEST_F(ProductGrantsTest, TheSummaryTellsWhatThePurchaseIsAboutToGive) {
  struct Case {
    const char* product;
    const char* summary;
  } cases[] = {
      {"240 Coins", "Has conseguido 480 monedas."},
      {"Great Deal1", "Has conseguido 1000 monedas, 1 pista y 1 bomba."},
      {"Special Offer2", "Has conseguido 200 monedas, 4 pistas y 4 bombas."},
      {"Special Offer1", "Has conseguido 500 monedas y ya no verás anuncios."},
      {"RemoveAds", "Ya no verás anuncios."},
      {"Gold Bar", "Tu compra se ha completado."},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductGrants::Summary(c.product), c.summary) << c.product;
  ProductGrants::Grant("240 Coins");
  EXPECT_EQ(ProductGrants::Summary("240 Coins"), "Has conseguido 240 monedas.") << "the bonus is spent";
}

TEST_F(ProductGrantsTest, AnUnknownProductGrantsNothing) {
  EXPECT_FALSE(ProductGrants::Grant("Gold Bar"));
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 0);
}

}  // namespace
