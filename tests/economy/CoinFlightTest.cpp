#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CoinsFixture.h"
#include "engine/scene/Layout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "game/economy/FlyCoinEffectManager.h"
#include "game/services/UIUtils.h"
#include "support/LogCapture.h"

using game::ApplicationModel;
using game::VESK::UIUtils;

namespace {

using CoinFlightTest = CoinsTest;

// The coins of the flights under way: the nodes beside the target made from the coin prefab.
std::vector<engine::Node*> CoinsBeside(engine::Node* target) {
  std::vector<engine::Node*> coins;
  engine::Node* parent = target->Parent();
  // Coins are made as siblings of their target, so the search goes through its parent. Destroyed
  // nodes are skipped, so a landed coin is not counted.
  for (size_t i = 0; i < parent->ChildCount(); ++i)
    if (parent->Child(i)->Name() == "fly coin" && !parent->Child(i)->IsDestroyed()) coins.push_back(parent->Child(i));
  return coins;
}

float Distance(engine::Vec3 a, engine::Vec3 b) { return (a - b).Length(); }

}  // namespace

TEST_F(CoinFlightTest, TheCoinsSplitTheAmountAndTheLastCarriesTheRemainder) {
  struct Case {
    int count;
    std::vector<int32_t> shares;
  };
  const Case cases[] = {
      {40, std::vector<int32_t>(5, 8)},
      {250,
       [] {
         std::vector<int32_t> s(11, 20);
         s.push_back(30);
         return s;
       }()},
      {1500, std::vector<int32_t>(12, 125)},
      {70, std::vector<int32_t>(7, 10)},
      {0, {}},
  };
  ShowHeader();
  for (const Case& c : cases) {
    announced.clear();
    analytics->TakeEvents();
    int32_t before = ApplicationModel::DiamondCnt();
    manager->AddCoins(c.count, "victory");
    rt.AdvanceSeconds(3);
    EXPECT_EQ(Shares(before), c.shares) << c.count << " coins";
    EXPECT_EQ(ApplicationModel::DiamondCnt(), before + c.count);
    auto obtained = Events("obtain_coin");
    ASSERT_EQ(obtained.size(), 1u) << c.count;
    EXPECT_EQ(obtained[0].params,
              (engine::AnalyticsParams{{"product_type", std::string("victory")}, {"coin_num", int64_t{c.count}}}));
  }
}

TEST_F(CoinFlightTest, TheCoinsAreStoredAtOnceTheCounterCountsUpAsTheyLand) {
  auto& counter = ShowHeader();
  double start = rt.clock.Time();
  double completedAt = -1;
  int eventsAtCompletion = -1;
  manager->AddCoins(250, "shop_free", [&] {
    completedAt = rt.clock.Time();
    eventsAtCompletion = int(Events("obtain_coin").size());
  });
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 450) << "stored before any coin flies";
  EXPECT_EQ(TextOf(counter), "200") << "shown as the coins land";
  EXPECT_EQ(Sounds(), std::vector<std::string>{"throw_coins"});

  ASSERT_TRUE(RunUntil([&] { return completedAt >= 0; }));
  ASSERT_EQ(announced.size(), 12u);
  // Coin i lands at max(0, (i - 1) * 0.1) + 0.75 + 0.45 s; a frame is 1/60 s.
  for (size_t i = 0; i < announced.size(); ++i) {
    double expected = std::max(0.0, (double(i) - 1) * 0.1) + 1.2;
    EXPECT_NEAR(announced[i].at - start, expected, 0.04) << "coin " << i;
  }
  EXPECT_EQ(announced[0].balance, 220);
  EXPECT_EQ(announced[1].at, announced[0].at) << "coins 0 and 1 start their bounce together";
  EXPECT_EQ(announced.back().balance, 450);
  EXPECT_NEAR(announced.back().at - start, 2.2, 0.04);
  EXPECT_NEAR(completedAt - start, 2.5, 0.04);

  EXPECT_EQ(Sounds(), std::vector<std::string>{"collect_coins"}) << "collected once per call";
  EXPECT_EQ(impacts->Impacts(), std::vector<engine::HapticImpact>(12, engine::HapticImpact::Light));
  EXPECT_EQ(eventsAtCompletion, 0) << "the caller's completion runs before the event";
  EXPECT_EQ(Events("obtain_coin").size(), 1u);
  EXPECT_EQ(analytics->UserProperties().at("Coin_Num"), "450");
  EXPECT_TRUE(CoinsBeside(Find("Canvas/play header/coins/coin")).empty()) << "landed coins are destroyed";
}

TEST_F(CoinFlightTest, TwoFlightsAtOncePayInFullAndTheCounterShowsEveryBalance) {
  auto& counter = ShowHeader();
  std::vector<std::string> shown;
  int listener = game::HeldCoins::OnShownChange.Add([&] { shown.push_back(TextOf(counter)); });
  int completions = 0;
  manager->AddCoins(40, "daily_gift", [&] { ++completions; });
  manager->AddCoins(250, "task_reward_daily", [&] { ++completions; });
  rt.AdvanceSeconds(3);
  game::HeldCoins::OnShownChange.Remove(listener);

  EXPECT_EQ(completions, 2);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 200 + 40 + 250);
  ASSERT_EQ(announced.size(), 5u + 12u);
  std::vector<std::string> expected;
  for (auto& a : announced) expected.push_back(game::CoinsController::CoinText(a.balance));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(TextOf(counter), "490");
  auto sounds = Sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "collect_coins"), 2) << "each call plays its own";
  EXPECT_EQ(Events("obtain_coin").size(), 2u);
}

TEST_F(CoinFlightTest, CoinsRiseAroundTheMiddleAboveTheInterfaceAndLandOnTheCounter) {
  ShowHeader();
  engine::Node* target = Find("Canvas/play header/coins/coin");
  engine::Node* canvas = Find("Canvas");
  manager->AddCoins(120, "victory");
  // Taken before any frame runs, so these are the starting positions and the coins are still fully
  // transparent.
  auto coins = CoinsBeside(target);
  ASSERT_EQ(coins.size(), 12u);
  // Positions are in world units while the spread of 200 by 50 is in canvas units, so the limits
  // are scaled; the extra 0.5 allows for rounding.
  float scale = canvas->LossyScale().x;
  for (auto* coin : coins) {
    engine::Vec3 offset = coin->Position() - canvas->Position();
    EXPECT_LE(std::abs(offset.x), 200 * scale + 0.5f);
    EXPECT_LE(std::abs(offset.y), 50 * scale + 0.5f);
    EXPECT_EQ(coin->AnchorMin(), target->AnchorMin());
    EXPECT_EQ(coin->AnchorMax(), target->AnchorMax());
    auto* layer = coin->GetComponent<engine::Canvas>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->OverrideSorting());
    EXPECT_EQ(layer->SortingOrder(), 500);
    EXPECT_EQ(coin->GetComponentInChildren<engine::Image>()->Alpha(), 0);
  }
  // Coin 0 has no delay and is opaque after 0.2 s. Coin 11 waits (11 - 1) * 0.1 = 1.0 s before its
  // own 0.2 s fade.
  rt.AdvanceSeconds(0.25);
  EXPECT_EQ(coins[0]->GetComponentInChildren<engine::Image>()->Alpha(), 1) << "faded in after 0.2 s";
  EXPECT_EQ(coins[11]->GetComponentInChildren<engine::Image>()->Alpha(), 0) << "the last fades in at 1.2 s";

  // Every burst plays where a coin landed: on the counter's icon.
  rt.AdvanceSeconds(3);
  auto* effects = game::FlyCoinEffectManager::Instance();
  ASSERT_FALSE(effects->effectsPool.empty());
  for (auto* burst : effects->effectsPool) EXPECT_LT(Distance(burst->Position(), target->Position()), 1.f);
  EXPECT_LT(effects->effectsPool.size(), 12u) << "bursts that finished are reused";
}

TEST_F(CoinFlightTest, WhileTheHeaderIsHiddenCoinsFlyToTheCounterInView) {
  // The home screen's counter, as the home page has it.
  engine::Node* home = engine::Layouts::Instantiate("coins_counter", Find("Canvas"));
  engine::Node* homeIcon = home->Find("coin");
  // ShowHeader has not been called here, so the header's counter is still hidden.
  manager->AddCoins(50, "daily_gift");
  EXPECT_EQ(CoinsBeside(homeIcon).size(), 5u);
  EXPECT_TRUE(CoinsBeside(Find("Canvas/play header/coins/coin")).empty());
  rt.AdvanceSeconds(3);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 250);

  // A counter shown over the header (the shop pop-up's) takes the coins while it is up.
  auto& header = ShowHeader();
  engine::Node* over = engine::Layouts::Instantiate("coins_counter", Find("Canvas"));
  manager->AddCoins(50, "shop_free");
  EXPECT_EQ(CoinsBeside(over->Find("coin")).size(), 5u);
  EXPECT_TRUE(CoinsBeside(header.FlyTarget()).empty());
  rt.AdvanceSeconds(3);
  // Takes the covering counter out of view, so that the last part can leave no counter showing at
  // all.
  over->SetActive(false);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 300);

  // With nothing in view the header's counter is the target all the same, and pays.
  header.GetNode()->SetActive(false);
  home->SetActive(false);
  manager->AddCoins(50, "daily_gift");
  EXPECT_EQ(CoinsBeside(Find("Canvas/play header/coins/coin")).size(), 5u);
  rt.AdvanceSeconds(3);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 350);
}

TEST_F(CoinFlightTest, ATemplateThatCannotBeMadePaysAtOnceWithoutAFlight) {
  auto& counter = ShowHeader();
  LogCapture log;
  std::vector<int> paid;
  int completions = 0;
  // Called directly to watch the step and completion callbacks apart from the balance. No frame
  // runs before the checks, so both must have been called inside FlyDiamond.
  UIUtils::FlyDiamond(
      "no_such_coin", counter.FlyTarget(), 5, 40, [&](int share) { paid.push_back(share); }, [&] { ++completions; });
  EXPECT_EQ(paid, std::vector<int>{40}) << "the whole amount in one step, never lost";
  EXPECT_EQ(completions, 1) << "at once";
  EXPECT_TRUE(log.Has("must be a canvas object with a rectangular transform", engine::LogLevel::Error));

  bool flown = false;
  manager->flyCoinPrefab = "no_such_coin";
  manager->AddCoins(40, "purchase", [&] { flown = true; });
  EXPECT_TRUE(flown);
  // The direct call above only filled the list, so the balance is 200 + 40 from the manager's call
  // alone.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 240);
  // Gives a late second completion the time to show itself.
  rt.AdvanceSeconds(3);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(CoinsBeside(counter.FlyTarget()).empty());
}

TEST_F(CoinFlightTest, ZeroCoinsRunNoCallbackAndAMissingTargetPaysAtOnce) {
  int steps = 0, completions = 0;
  UIUtils::FlyDiamond(
      "fly_coin", ShowHeader().FlyTarget(), 0, 40, [&](int) { ++steps; }, [&] { ++completions; });
  rt.AdvanceSeconds(3);
  // Neither counter can go below zero, so a zero sum means that neither callback ran.
  EXPECT_EQ(steps + completions, 0);

  LogCapture log;
  std::vector<int> paid;
  UIUtils::FlyDiamond(
      "fly_coin", nullptr, 5, 40, [&](int share) { paid.push_back(share); }, [&] { ++completions; });
  EXPECT_EQ(paid, std::vector<int>{40});
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.Has("no target under a canvas", engine::LogLevel::Error));
}

TEST_F(CoinFlightTest, ABalanceAtTheTopStaysThere) {
  ShowHeader();
  // This is 47 below the largest int32_t, so 100 more coins pass the limit part-way through the
  // landings. The balance must stop there and not wrap to a negative number.
  ApplicationModel::DiamondCnt(2147483600);
  manager->AddCoins(100, "purchase");
  rt.AdvanceSeconds(3);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 2147483647);
}

TEST_F(CoinFlightTest, AFinishedBurstIsReusedBeforeANewOneIsMade) {
  auto* effects = game::FlyCoinEffectManager::Instance();
  ASSERT_NE(effects, nullptr);
  effects->PlayEffect({100, 200});
  // Played in the same frame, while the first burst is still active, so the pool has to grow to
  // two.
  effects->PlayEffect({300, 400});
  ASSERT_EQ(effects->effectsPool.size(), 2u) << "both still playing";
  engine::Node* first = effects->effectsPool[0];
  EXPECT_EQ(first->Position(), (engine::Vec3{100, 200, 0}));
  EXPECT_TRUE(first->GetComponent<engine::ParticleEffect>()->IsEmitting());

  // Waits for both bursts to become inactive, so the next call can show that the first free one in
  // the pool is taken.
  ASSERT_TRUE(RunUntil([&] { return !first->ActiveSelf() && !effects->effectsPool[1]->ActiveSelf(); }))
      << "the stop action frees a burst";
  effects->PlayEffect({500, 600});
  EXPECT_EQ(effects->effectsPool.size(), 2u);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(first->Position(), (engine::Vec3{500, 600, 0}));
}

TEST_F(CoinFlightTest, TheCounterIsDrawnAboveAnyDimUntilTheLastFlightHasLanded) {
  auto& counter = ShowHeader();
  // Looks the canvas up on each call, as it comes and goes with the flights; -1 stands for no
  // canvas that overrides the sorting.
  auto layer = [&] {
    auto* canvas = counter.GetNode()->GetComponent<engine::Canvas>();
    return canvas && !canvas->IsDestroyed() && canvas->OverrideSorting() ? canvas->SortingOrder() : -1;
  };
  ASSERT_EQ(layer(), -1);
  manager->AddCoins(40, "victory");
  rt.AdvanceSeconds(1);
  manager->AddCoins(250, "victory");
  EXPECT_GT(layer(), 180) << "above the level-complete screen's overlay";
  EXPECT_LT(layer(), 500) << "below the coins";
  // The first flight's five coins end at about 1.8 s. The second starts at 1 s and ends at about
  // 3.5 s, so 2.6 s falls between the two ends.
  rt.AdvanceSeconds(1.6);  // the first flight has ended, the second is still landing
  EXPECT_EQ(layer(), game::CoinsController::kLandingOrder);
  rt.AdvanceSeconds(2);
  EXPECT_EQ(layer(), -1) << "back on the header's own layer";
}
