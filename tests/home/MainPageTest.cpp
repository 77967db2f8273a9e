/*
 * Taps through the main page of a booted home screen: the play and achievement buttons, the great
 * deal popup and the gift countdown. A test writes its stored values first and then calls Boot(),
 * because booting already shows the page and may pop the deal. After that it taps nodes by path,
 * moves time by hand and reads back texts, sounds, log lines and preferences. Waits between taps
 * let popups finish opening or closing, and the wall clock is moved on its own to reach a new day.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layout.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/home/PopWindow.h"
#include "game/settings/AlertDialog.h"
#include "home/HomeFixture.h"

using game::ApplicationModel;
using game::GameConstant;

namespace {

// The popup marks a day under this prefix followed by the day as eight digits. The two keys lie
// one day apart, matching the single step of NextDay(), so the fixture's clock has to start on the
// first of them.
const std::string kPoppedToday = std::string(GameConstant::TodayGreatDealPoped) + "20260310";
const std::string kPoppedTomorrow = std::string(GameConstant::TodayGreatDealPoped) + "20260311";
constexpr const char* kMain = "pages/scroll/content/main/";

class MainPageTest : public HomeTest {
 protected:
  // A player past the new-player protection.
  static void Experienced() { SetPref(GameConstant::PlayedTotalLevel, 5); }
  bool DealShown() { return GreatDeal()->ActiveSelf(); }
  bool GiftButtonShown() { return Active(std::string(kMain) + "gift btn"); }
  // The popup stays active while it closes, so 0.4 s pass before the check. A failed ASSERT here
  // leaves this helper but not the test that called it.
  void CloseDeal() {
    TapGreatDeal("close");
    rt->AdvanceSeconds(0.4);
    ASSERT_FALSE(DealShown());
  }
  // 14 * 3600 = 50400 seconds, which reaches midnight from a start at 10:00. The product is
  // widened to 64 bits before it is multiplied by the clock's unit.
  void NextDay() { rt->clock.AdvanceWall(int64_t(14 * 3600) * engine::Clock::kMicros); }  // 00:00 tomorrow
  // Answers the alert that tells the result of a purchase.
  void DismissAlert() {
    auto* alert = rt->World().GetComponentInChildren<game::AlertDialog>(true);
    ASSERT_TRUE(alert && alert->IsShowing());
    Tap(alert->okBtn->GetNode());
    rt->AdvanceSeconds(0.4);
  }
  int Listeners(const char* button) {
    return int(GreatDeal()->Find(std::string("content/") + button)->GetComponent<engine::Button>()->onClick.Count());
  }
};

TEST_F(MainPageTest, PlayEntersTheMainLevelOfTheCounterAndTheLabelShowsTheCounter) {
  struct Case {
    int counter;
    const char* level;
  };
  // Counter 1473 still plays its own level. The later cases fit 673 + (counter - 673) % 800: 1474
  // gives 801 % 800 = 1, so level 674; 2272 gives 799, so 1472; 2273 gives 0 and starts again at
  // 673.
  for (Case c : {Case{1473, "1473"}, Case{1474, "674"}, Case{2000, "1200"}, Case{2272, "1472"}, Case{2273, "673"},
                 Case{2274, "674"}}) {
    SCOPED_TRACE(c.counter);
    ApplicationModel::CurrMainLevelId(c.counter);
    Boot();
    EXPECT_EQ(TextOf(std::string(kMain) + "level/label"), "Nivel " + std::to_string(c.counter));
    // Played() hands over the sounds since its last call, so a bare call throws away those of the
    // boot and leaves the tap's own sounds for the next check.
    Played();
    log.lines.clear();
    Tap(std::string(kMain) + "play btn");
    EXPECT_EQ(Played(), std::vector<std::string>{"button"});
    rt->AdvanceSeconds(1);
    EXPECT_TRUE(log.Has("level " + std::string(c.level) + " downloads from", engine::LogLevel::Info));
    EXPECT_FALSE(Find("Canvas/home")->ActiveSelf()) << "hidden behind the curtain";
  }
}

TEST_F(MainPageTest, TheAchievementButtonOpensTheAchievementsWithItsSound) {
  Boot();
  Played();
  Tap(std::string(kMain) + "achievement btn");
  EXPECT_EQ(Played(), (std::vector<std::string>{"button", "button"})) << "the button, then the daily tab it opens on";
  EXPECT_TRUE(Active("achievements pop"));
}

TEST_F(MainPageTest, TheGreatDealPopsUpByItselfOnceADay) {
  Experienced();
  Boot();
  ASSERT_TRUE(DealShown());
  EXPECT_EQ(Pref(kPoppedToday), 1);
  auto text = [&](const char* path) { return GreatDeal()->Find(path)->GetComponent<engine::Text>()->GetText(); };
  EXPECT_EQ(text("content/title"), "¡Gran oferta!");
  EXPECT_EQ(text("content/coins"), "+ 1000");
  EXPECT_EQ(text("content/deletes"), "X 1");
  EXPECT_EQ(text("content/hints"), "X 1");
  EXPECT_EQ(text("content/purchase/label"), "0,99 €");
  EXPECT_TRUE(GreatDeal()->Find("content/once only")->ActiveSelf());
  CloseDeal();

  home->Show(1);
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(DealShown()) << "already popped today";

  NextDay();
  // Page 0 has to come before page 1 here. The main page would mark the new day as popped, and the
  // check on the other page would then prove nothing.
  home->Show(0);
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(DealShown()) << "only the main page pops it";
  // No time passes before the next check: the deal opens within the call that shows the main page.
  home->Show(1);
  EXPECT_TRUE(DealShown()) << "a new day";
  EXPECT_EQ(Pref(kPoppedTomorrow), 1);
}

TEST_F(MainPageTest, DuringTheProtectionTheDealOpensOnlyFromTheGiftButton) {
  // One level below the 5 that Experienced() sets, so the two tests hold the limit from both
  // sides.
  SetPref(GameConstant::PlayedTotalLevel, 4);
  Boot();
  EXPECT_FALSE(DealShown());
  EXPECT_FALSE(HasPref(kPoppedToday));
  ASSERT_TRUE(GiftButtonShown());
  Played();
  Tap(std::string(kMain) + "gift btn");
  EXPECT_TRUE(DealShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"button"});
}

TEST_F(MainPageTest, BuyingTheDealGrantsItOnceAndHidesTheGiftButton) {
  Experienced();
  Boot();
  ASSERT_TRUE(DealShown());
  rt->AdvanceSeconds(0.4);
  int coins = ApplicationModel::DiamondCnt(), hints = ApplicationModel::HintCnt(),
      deletes = ApplicationModel::DeleteCnt();

  // The store refuses the next purchase. The failed attempt comes first, so that the same test
  // also shows the deal can be tried again afterwards.
  store->next = false;
  TapGreatDeal("purchase");
  rt->AdvanceSeconds(3);
  EXPECT_FALSE(DealShown());
  EXPECT_EQ(store->requests, std::vector<std::string>{"Great Deal1"});
  EXPECT_TRUE(GiftButtonShown()) << "a failed purchase changes nothing";
  EXPECT_EQ(ApplicationModel::HintCnt(), hints);
  DismissAlert();

  Tap(std::string(kMain) + "gift btn");
  rt->AdvanceSeconds(0.4);
  store->next = true;
  TapGreatDeal("purchase");
  rt->AdvanceSeconds(3);
  EXPECT_EQ(Pref(GameConstant::GreatDealPurchased), 1);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), coins + 1000);
  EXPECT_EQ(ApplicationModel::HintCnt(), hints + 1);
  EXPECT_EQ(ApplicationModel::DeleteCnt(), deletes + 1);
  EXPECT_FALSE(GiftButtonShown());
  DismissAlert();

  // The gift button is hidden by now and can't be tapped, so its handler is called directly; it
  // must refuse by itself.
  page->OnOnlyGiftClicked();
  EXPECT_FALSE(DealShown()) << "bought once for good";
  NextDay();
  home->Show(1);
  EXPECT_EQ(Pref(kPoppedTomorrow), 1) << "the day is still marked";
  EXPECT_FALSE(DealShown());
  EXPECT_FALSE(GiftButtonShown());
}

// If an opening added listeners instead of replacing them, the third one would find three on each
// button, and a single tap on close would play three sounds.
TEST_F(MainPageTest, EachOpeningReplacesTheListenersOfBothButtons) {
  Boot();
  for (int i = 0; i < 3; ++i) {
    Tap(std::string(kMain) + "gift btn");
    rt->AdvanceSeconds(0.4);
    EXPECT_EQ(Listeners("close"), 1);
    EXPECT_EQ(Listeners("purchase"), 1);
    Played();
    CloseDeal();
    EXPECT_EQ(Played(), std::vector<std::string>{"button"}) << "one close, one sound";
  }
}

TEST_F(MainPageTest, TheGiftCountdownCountsDownToZero) {
  Boot();
  auto* label = engine::Layouts::Build({{"name", "countdown"}, {"components", {{{"type", "Text"}}}}},
                                       Home("pages/scroll/content/main"))
                    ->GetComponent<engine::Text>();
  page->giftBoxTimeD = label;
  page->giftTimeDown = page->StartRoutine(page->timeDown(2));
  std::vector<std::string> shown{label->GetText()};
  // Two seconds bring the label to zero; the third step shows that it stays there and doesn't run
  // below.
  for (int i = 0; i < 3; ++i) {
    rt->AdvanceSeconds(1);
    shown.push_back(label->GetText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"00:00:02", "00:00:01", "00:00:00", "00:00:00"}));
}

}  // namespace
