/*
 * Taps the monthly gifts and their reward window, and checks the gift states, the stored claims
 * and the coins. A gift opens when enough days of its month are finished, and is then paid once,
 * either plainly or multiplied after a video. Most steps depend on time: the box opens before the
 * window appears, the plain claim shows three seconds later, and a video starts a second after its
 * press. The waits therefore sit just before or just after those moments. Players start with 200
 * coins, which the expected sums spell out.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "daily/DailyFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/BackHandler.h"
#include "game/economy/HeldCoins.h"

using game::DailyPage;
using game::GameConstant;
using Result = game::HouseAds::CloseResult;

namespace {

class DailyGiftsTest : public DailyTest {
 protected:
  // GiftPath and Rewards give paths relative to the daily page, for Page, Shown, Tap and TextOf.
  static std::string GiftPath(int gift) { return "gifts/gift " + std::to_string(gift); }
  engine::Node* Window() { return Page("gift rewards"); }
  bool WindowShown() { return Window()->ActiveSelf(); }
  std::string Rewards(const std::string& path) { return "gift rewards/content/" + path; }
  // Taps an open gift and waits until its window is up.
  void OpenGift(int gift) {
    Tap(GiftPath(gift));
    rt->AdvanceSeconds(0.6);
    ASSERT_TRUE(WindowShown());
  }
  // The factor the double slider points at now.
  std::string Factor() {
    // Shown also needs the parents to be active, so a closed window yields "none".
    for (const char* label : {"x2", "x3", "x5"})
      if (Shown(Rewards("DoubleSlider/vedio btn/") + label)) return label;
    return "none";
  }
  // Lets the slider run until it points at the factor.
  void RunSliderTo(const std::string& factor) {
    // Checking after each single frame catches the label as soon as it appears. The bound of 240
    // frames ends the wait if it never does.
    for (int frame = 0; frame < 240 && Factor() != factor; ++frame) rt->Frame();
    ASSERT_EQ(Factor(), factor);
  }
  // Lets the coins fly into the counter.
  void Land() { rt->AdvanceSeconds(4); }
  // Played empties the record, so a second Count starts from nothing, even for another sound.
  int Count(const std::string& sound) {
    auto played = Played();
    return int(std::count(played.begin(), played.end(), sound));
  }
};

TEST_F(DailyGiftsTest, EachGiftOpensAtItsThresholdAndTheLastAtTheMonthsLength) {
  Boot();
  struct Month {
    int year, month, days;
  };
  for (Month m : {Month{2026, 2, 28}, Month{2024, 2, 29}, Month{2025, 4, 30}, Month{2026, 1, 31}}) {
    for (int gift = 0; gift < DailyPage::kGiftCount; ++gift) {
      // The last gift follows the month's length rather than a fixed interval: in February 2026 it
      // is locked at 27 finished days and open at 28.
      int threshold = gift == 3 ? m.days : std::vector<int>{2, 10, 20}[size_t(gift)];
      for (int finished : {threshold - 1, threshold}) {
        SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month) + ", gift " + std::to_string(gift) +
                     ", days finished " + std::to_string(finished));
        // FinishDays only adds marks, so the store is emptied to make the count exactly
        // `finished`. gotoDate then rebuilds the row from it.
        engine::Prefs::Store().DeleteAll();
        FinishDays(m.year, m.month, finished);
        page->gotoDate(m.year, m.month);
        bool open = finished >= threshold;
        EXPECT_EQ(page->giftState(gift), open ? "open" : "locked");
        EXPECT_EQ(Shown(GiftPath(gift) + "/Gift"), open);
        EXPECT_EQ(Shown(GiftPath(gift) + "/Image"), !open);
        EXPECT_FALSE(Shown(GiftPath(gift) + "/claimed"));
        EXPECT_EQ(TextOf("gifts/gift 3/end days"), std::to_string(m.days));
      }
    }
  }
  // The last case finished all of January 2026, so gift 0 is open here and its box plays the idle
  // state.
  EXPECT_EQ(Page("gifts/gift 0/Gift")->GetComponent<engine::Animator>()->CurrentState(), "D_gift");
}

TEST_F(DailyGiftsTest, AGiftIsClaimedOncePerMonthAndOpensAgainTheNextMonth) {
  FinishDays(2026, 3, 2);
  Boot();
  ASSERT_EQ(page->giftState(0), "open");
  Tap(GiftPath(0));
  EXPECT_EQ(Page("gifts/gift 0/Gift")->GetComponent<engine::Animator>()->CurrentState(), "D_gift_open");
  // The two waits enclose the half second the box takes: no window at 0.45 s, the window at 0.55
  // s.
  rt->AdvanceSeconds(0.45);
  EXPECT_FALSE(WindowShown()) << "the box opens first";
  rt->AdvanceSeconds(0.1);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(Count("open gift"), 1);
  EXPECT_EQ(TextOf(Rewards("coin/coin num")), "+50");
  EXPECT_FALSE(Shown(Rewards("claim")));
  rt->AdvanceSeconds(2.9);
  EXPECT_FALSE(Shown(Rewards("claim"))) << "the plain claim waits 3 s";
  rt->AdvanceSeconds(0.2);
  Tap(Rewards("claim"));
  // The key holds the year, the month and the gift's index, so each month has claims of its own.
  EXPECT_EQ(Pref("gift_claimed_2026-03-0"), 1);
  EXPECT_EQ(page->giftState(0), "claimed");
  EXPECT_TRUE(Shown("gifts/gift 0/claimed"));
  Land();
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Coins(), 250);
  auto earned = analytics->EventsNamed(GameConstant::CoinObtain);
  ASSERT_FALSE(earned.empty());
  EXPECT_EQ(earned.back().params,
            (engine::AnalyticsParams{{"product_type", std::string("daily_gift")}, {"coin_num", int64_t{50}}}));

  Tap(GiftPath(0));
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(WindowShown()) << "a claimed gift opens nothing";
  ShowDaily();
  EXPECT_EQ(page->giftState(0), "claimed") << "every refresh of the month";

  // The store outlives the new boot, so March's claim is still there while April starts with no
  // finished days.
  BootOn(Date(2026, 4, 5));
  EXPECT_EQ(page->giftState(0), "locked");
  FinishDays(2026, 4, 2);
  ShowDaily();
  EXPECT_EQ(page->giftState(0), "open") << "April has gifts of its own";
  Tap("calendar/last btn");
  EXPECT_EQ(page->giftState(0), "claimed") << "and March keeps its claim";
}

TEST_F(DailyGiftsTest, AVideoPaysTheGiftTimesTheFactorTheSliderStoppedOn) {
  FinishDays(2026, 3, 10);
  Boot();
  broker->SetScriptedReady(true);
  OpenGift(1);
  EXPECT_FALSE(Shown(Rewards("DoubleSlider/vedio btn/loading ads")));
  RunSliderTo("x3");
  Tap(Rewards("DoubleSlider/vedio btn"));
  auto clicks = analytics->EventsNamed(GameConstant::VedioButtonClic);
  ASSERT_EQ(clicks.size(), 1u) << "logged at the press";
  EXPECT_EQ(clicks[0].params, (engine::AnalyticsParams{{"position", std::string("daily_gift_muly_reward")}}));
  // 0.9 s and then 0.2 s fall on either side of the second between the press and the video.
  rt->AdvanceSeconds(0.9);
  EXPECT_EQ(Factor(), "x3") << "the slider stopped where it stood";
  EXPECT_FALSE(broker->Showing()) << "the video waits a second";
  rt->AdvanceSeconds(0.2);
  CloseVideo(Result::Complete);
  EXPECT_EQ(Pref("gift_claimed_2026-03-1"), 1);
  // Gift 1 is worth 100, and x3 makes 300. The stored balance has it at once, while the displayed
  // one stays at 200 until the coins land.
  EXPECT_EQ(Coins(), 200 + 300) << "stored with the claim, before the coins fly";
  EXPECT_EQ(game::HeldCoins::Shown(), 200);
  Land();
  EXPECT_EQ(game::HeldCoins::Shown(), 200 + 300);
  EXPECT_EQ(Coins(), 200 + 300);
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(page->giftState(1), "claimed");
}

TEST_F(DailyGiftsTest, TheBackKeyClosesTheWindowUnpaidAndTheGiftWaits) {
  FinishDays(2026, 3, 10);
  Boot();
  OpenGift(1);
  ASSERT_TRUE(engine::BackHandler::GoBack());
  rt->AdvanceSeconds(1);
  EXPECT_FALSE(WindowShown());
  EXPECT_FALSE(HasPref("gift_claimed_2026-03-1"));
  EXPECT_EQ(Coins(), 200);
  EXPECT_TRUE(page->GetNode()->ActiveInHierarchy()) << "the calendar stays";
  // Closing the window without a claim must leave the gift open to be tapped again, this time for
  // its plain 100.
  OpenGift(1);
  rt->AdvanceSeconds(3.1);
  Tap(Rewards("claim"));
  Land();
  EXPECT_EQ(Coins(), 200 + 100);
}

TEST_F(DailyGiftsTest, TheClaimAndTheVideoNeverBothPay) {
  FinishDays(2026, 3, 10);
  Boot();
  broker->SetScriptedReady(true);

  // The claim pressed during the video's second pays the plain amount, and no video follows.
  OpenGift(1);
  // The claim button appears only after 3 s, and this case needs both buttons on screen.
  rt->AdvanceSeconds(3.1);
  Tap(Rewards("DoubleSlider/vedio btn"));
  rt->AdvanceSeconds(0.5);
  Tap(Rewards("claim"));
  // Together with the 0.5 s before the claim this passes the moment when the video would have
  // started.
  rt->AdvanceSeconds(1);
  EXPECT_FALSE(broker->Showing());
  Land();
  EXPECT_EQ(Coins(), 200 + 100);

  // A video closed early pays nothing and leaves the video button inert; the claim still pays.
  OpenGift(0);
  rt->AdvanceSeconds(3.1);
  Tap(Rewards("DoubleSlider/vedio btn"));
  rt->AdvanceSeconds(1.1);
  CloseVideo(Result::Skip);
  EXPECT_FALSE(HasPref("gift_claimed_2026-03-0"));
  EXPECT_TRUE(WindowShown());
  // The window is still open, but a second press brings no video even after the full wait.
  Tap(Rewards("DoubleSlider/vedio btn"));
  rt->AdvanceSeconds(1.1);
  EXPECT_FALSE(broker->Showing());
  Tap(Rewards("claim"));
  Land();
  EXPECT_EQ(Coins(), 200 + 100 + 50);
  EXPECT_EQ(Pref("gift_claimed_2026-03-0"), 1);

  // A rewarded video that answers late, after the claim, finds the gift paid.
  FinishDays(2026, 2, 20);
  Tap("calendar/last btn");
  OpenGift(2);
  rt->AdvanceSeconds(3.1);
  Tap(Rewards("DoubleSlider/vedio btn"));
  rt->AdvanceSeconds(1.1);
  ASSERT_TRUE(broker->Showing());
  // Clicked through the component, since Tap asserts that the node can be reached and a video is
  // on screen at this point.
  page->GetNode()->Find("gift rewards/content/claim")->GetComponent<engine::Button>()->Click();
  CloseVideo(Result::Complete);
  Land();
  // Gift 2 adds its plain 150 once; the completed video adds nothing on top.
  EXPECT_EQ(Coins(), 200 + 100 + 50 + 150);
  EXPECT_TRUE(log.Has("is paid already"));
}

TEST_F(DailyGiftsTest, WithoutAVideoTheWindowSaysSoAndThePlainClaimRemains) {
  FinishDays(2026, 3, 2);
  Boot();
  // Set before the gift is opened, so that the window already shows the loading sign when it
  // appears.
  broker->SetScriptedReady(false);
  OpenGift(0);
  EXPECT_TRUE(Shown(Rewards("DoubleSlider/vedio btn/loading ads")));
  Tap(Rewards("DoubleSlider/vedio btn"));
  rt->AdvanceSeconds(1.1);
  EXPECT_FALSE(broker->Showing());
  EXPECT_TRUE(Shown(Rewards("DoubleSlider/vedio btn/loading ads")));
  // With the 1.1 s above, the window has been open for more than 3 s, and the claim can be tapped.
  rt->AdvanceSeconds(2);
  Tap(Rewards("claim"));
  Land();
  EXPECT_EQ(Coins(), 250);
}

TEST_F(DailyGiftsTest, ALockedGiftShowsItsTipForTwoSecondsFromTheLastTap) {
  Boot();
  Tap(GiftPath(1));
  EXPECT_TRUE(Shown("gifts/gift 1/info"));
  EXPECT_EQ(TextOf("gifts/gift 1/info/label"), "Completa 10 días");
  rt->AdvanceSeconds(1.5);
  Tap(GiftPath(2));
  EXPECT_FALSE(Shown("gifts/gift 1/info")) << "one tip at a time";
  EXPECT_TRUE(Shown("gifts/gift 2/info"));
  rt->AdvanceSeconds(1);
  Tap(GiftPath(2));
  // This is 2.5 s after the first tap on gift 2 but only 1.5 s after the second, so the tip is
  // still there. Another 0.6 s makes 2.1 s and hides it.
  rt->AdvanceSeconds(1.5);
  EXPECT_TRUE(Shown("gifts/gift 2/info")) << "the second tap restarted the timer";
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(Shown("gifts/gift 2/info"));
  EXPECT_FALSE(WindowShown());
}

TEST_F(DailyGiftsTest, TheGiftRowChangesOnlyWithARefresh) {
  FinishDays(2026, 3, 1);
  Boot();
  EXPECT_EQ(page->giftState(0), "locked");
  // The second day reaches the threshold in the store only; the row still holds its count of 1,
  // and the tap goes by that.
  Finish(March(2));
  EXPECT_EQ(page->giftState(0), "locked");
  Tap(GiftPath(0));
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(WindowShown()) << "the row counts what it counted when it was built";
  ShowDaily();
  EXPECT_EQ(page->giftState(0), "open");
  Tap(GiftPath(0));
  Tap(GiftPath(0));
  rt->AdvanceSeconds(0.6);
  EXPECT_EQ(Count("open gift"), 1) << "a second tap on an opened gift does nothing";
}

TEST_F(DailyGiftsTest, TheMultiplierComesFromTheFirstVisibleLabel) {
  Boot();
  engine::Node* label = Page(Rewards("DoubleSlider/vedio btn/x2"));
  // The window and the label are switched on by hand, so no gift has to be opened. The other two
  // labels are hidden to leave this one as the source.
  Page(Rewards("DoubleSlider/vedio btn"))->SetActive(true);
  Window()->SetActive(true);
  label->SetActive(true);
  for (const char* other : {"x3", "x5"}) Page(Rewards("DoubleSlider/vedio btn/") + other)->SetActive(false);
  struct Case {
    const char* text;
    int factor;
  };
  // The factor is the run of digits after a small x, wherever it stands: "x3x" gives 3. With no
  // digits there, a sign in between or a number too large for an int, it falls back to 1, which
  // pays the plain amount.
  for (Case c : {Case{"x2", 2}, Case{"x10", 10}, Case{"Gana x5 ", 5}, Case{"x3x", 3}, Case{"x", 1}, Case{"X3", 1},
                 Case{"x-4", 1}, Case{"x99999999999", 1}}) {
    label->GetComponent<engine::Text>()->SetText(c.text);
    EXPECT_EQ(page->rewardMultiplier(), c.factor) << c.text;
  }
}

}  // namespace
