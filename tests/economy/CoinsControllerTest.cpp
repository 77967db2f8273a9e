/*
 * Checks how the coin counter shortens large balances, when it listens for changes and where its
 * plus button leads. The button's effect depends on the counter's coinPos: on the play screen it
 * opens the shop pop-up, on the home screen it scrolls to the shop page.
 */
#include <string>

#include "CoinsFixture.h"
#include "engine/scene/Layout.h"
#include "engine/ui/HorizontalPageScroller.h"
#include "game/home/HomePageManager.h"

using game::ApplicationModel;
using game::CoinsController;

namespace {

using CoinsControllerTest = CoinsTest;

}  // namespace

TEST(CoinTextTest, ShortensFromNineThousandNineHundredNinetyNine) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // The short form starts at 9999, which rounds to 10.0K. One decimal is kept, so 99949 stays at
  // 99.9K while 99950 becomes 100.0K, and there is no larger unit than K.
  for (Case c : {Case{0, "0"}, Case{200, "200"}, Case{9998, "9998"}, Case{9999, "10.0K"}, Case{12345, "12.3K"},
                 Case{12350, "12.4K"}, Case{99949, "99.9K"}, Case{99950, "100.0K"}, Case{2147483647, "2147483.6K"}})
    EXPECT_EQ(CoinsController::CoinText(c.value), c.text) << c.value;
}

TEST_F(CoinsControllerTest, FollowsTheBalanceWhileEnabledAndCatchesUpWhenShown) {
  ApplicationModel::DiamondCnt(9998);
  auto& counter = ShowHeader();
  EXPECT_EQ(TextOf(counter), "9998");
  ApplicationModel::DiamondCnt(9999);
  EXPECT_EQ(TextOf(counter), "10.0K");

  Find("Canvas/play header")->SetActive(false);
  ApplicationModel::DiamondCnt(500);
  EXPECT_EQ(TextOf(counter), "10.0K") << "a hidden counter does not listen";
  EXPECT_EQ(game::MessageCenter::OnDiamondCntChange.Count(), 1u) << "only the fixture listens";
  // No balance is announced here, so the counter must read the current one as it is enabled.
  Find("Canvas/play header")->SetActive(true);
  EXPECT_EQ(TextOf(counter), "500");
}

TEST_F(CoinsControllerTest, ThePlusOnThePlayScreenOpensTheShopOverTheLevel) {
  auto& counter = ShowHeader();
  EXPECT_EQ(counter.coinPos, game::CoinPos::Other);
  ASSERT_FALSE(Find("Canvas/shop pop")->ActiveSelf());
  ASSERT_TRUE(rt.GetInput().TapNode(Find("Canvas/play header/coins/plus btn")));
  rt.Frame();
  EXPECT_TRUE(Find("Canvas/shop pop")->ActiveSelf());
  EXPECT_TRUE(Find("Canvas/play header")->ActiveSelf()) << "the level stays beneath";
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});
}

namespace {

// Loads the home scene in place of the fixture's default play scene.
class HomeCoinsTest : public CoinsTest {
 protected:
  HomeCoinsTest() : CoinsTest("main") {}
};

}  // namespace

TEST_F(HomeCoinsTest, ThePlusOnTheHomeScreenSwitchesToTheShopTab) {
  rt.AdvanceSeconds(2);  // the home screen's start-up
  auto* home = game::HomePageManager::Instance();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->scroll->CurrentPage(), 1);
  engine::Node* counter = engine::Layouts::Instantiate("coins_counter", Find("Canvas/home/header"));
  EXPECT_EQ(counter->GetComponent<CoinsController>()->coinPos, game::CoinPos::Main);
  // Throws away the sounds of the start-up, so that the check below hears only the tap.
  Sounds();
  ASSERT_TRUE(rt.GetInput().TapNode(counter->Find("plus btn")));
  // Leaves time for the scroll from page 1 to the shop at page 0 to finish.
  rt.AdvanceSeconds(1);
  EXPECT_EQ(home->scroll->CurrentPage(), 0);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"}) << "one tap, one sound";
  EXPECT_FALSE(Find("Canvas/shop pop")->ActiveSelf());
}
