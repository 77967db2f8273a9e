/*
 * Drives the home screen of the main scene by taps, swipes, calls to Show and Hide, clock changes
 * and screen turns, then checks the tabs' looks, the scroll content's x and the recorded sounds.
 * Boot starts a fresh runtime and runs it past the start-up; the two tests that look inside the
 * start-up emplace the runtime themselves. Nothing moves until a test runs frames, so how many
 * frames or seconds pass before a check is part of what it checks. Played empties the record as it
 * reads it, so a bare call to it drops earlier sounds before the step under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Runtime.h"
#include "engine/ui/Text.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/daily/DailyPage.h"
#include "game/home/PopWindow.h"
#include "home/HomeFixture.h"

using game::GameConstant;

namespace {

using Sounds = std::vector<std::string>;
// Compared with the whole list from Played, so a missing sound fails and so does a second one.
const Sounds kButton{"button"};

TEST_F(HomeTest, StartUpBuildsBehindTheLoadingOverlayThenSelectsTheMainTab) {
  // Boot would run 1.2 seconds and so pass over the states checked here.
  rt.emplace();
  ASSERT_TRUE(rt->Scenes().LoadScene("main"));
  rt->Frame();
  home = game::HomePageManager::Instance();
  EXPECT_TRUE(Active("loading"));
  EXPECT_FALSE(Active("pages"));
  // Five frames in all bring the pages up in silence, and the sixth taps the tab. A tap one frame
  // sooner fails the check for silence, one frame later the check for the button sound.
  rt->Frame();
  rt->Frame();
  rt->Frame();
  rt->Frame();
  EXPECT_TRUE(Active("pages"));
  EXPECT_TRUE(Played().empty());
  rt->Frame();
  EXPECT_EQ(Played(), kButton) << "the main tab is tapped";
  EXPECT_EQ(ChosenTabs(), "-X-");
  // The two waits bracket the half second: the overlay still stands after 0.45 seconds and is gone
  // after 0.55.
  rt->AdvanceSeconds(0.45);
  EXPECT_TRUE(Active("loading")) << "half a second after the slide started";
  rt->AdvanceSeconds(0.1);
  EXPECT_FALSE(Active("loading"));
  // The content's x is minus the page index times the canvas width: 0, -1080 and -2160 for shop,
  // main and daily at 1080 units.
  EXPECT_FLOAT_EQ(ContentX(), -1080);
  EXPECT_EQ(home->scroll->CurrentPage(), 1);
}

TEST_F(HomeTest, ShowSelectsTheTabOfThePageAsATapWould) {
  struct Case {
    int pageId;
    const char* chosen;
    float x;
  };
  Boot();
  Played();
  // The first case shows the page already in view, which must still sound like a tap. Ids other
  // than 0 and 1, here 5 and -1, land on the daily page, and going back to 1 before each makes the
  // content travel there again.
  for (Case c : {Case{1, "-X-", -1080}, Case{0, "X--", 0}, Case{2, "--X", -2160}, Case{1, "-X-", -1080},
                 Case{5, "--X", -2160}, Case{1, "-X-", -1080}, Case{-1, "--X", -2160}}) {
    SCOPED_TRACE(c.pageId);
    home->Hide();
    rt->Frame();
    EXPECT_FALSE(Find("Canvas/home")->ActiveSelf());
    home->Show(c.pageId);
    EXPECT_TRUE(Find("Canvas/home")->ActiveSelf());
    // No frame has run since Show: the sound, the tab's look and the current page change within
    // the call, and just the content's slide needs time.
    EXPECT_EQ(Played(), kButton);
    EXPECT_EQ(ChosenTabs(), c.chosen);
    EXPECT_EQ(home->scroll->CurrentPage(), c.pageId == 0 || c.pageId == 1 ? c.pageId : 2);
    rt->AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(ContentX(), c.x);
  }
}

TEST_F(HomeTest, TabsShareTheWidthOfTheScreenInLayoutUnits) {
  struct Case {
    engine::ScreenSize screen;
    float width;  // of the canvas in layout units
  };
  // The canvas is 1080 units wide on screens of 9:16 or narrower. A squatter one keeps 1920 units
  // of height and gains width: 1536 by 2048 gives 1536 * 1920 / 2048 = 1440, so a tab is 480 wide
  // and the three stand at -480, 0 and 480.
  for (Case c :
       {Case{{1080, 1920}, 1080}, Case{{540, 960}, 1080}, Case{{1440, 3200}, 1080}, Case{{1536, 2048}, 1440}}) {
    SCOPED_TRACE(c.screen.width);
    Boot(c.screen);
    float third = c.width / 3;
    const char* tabs[] = {"tabs/shop btn", "tabs/main btn", "tabs/daily btn"};
    for (int i = 0; i < 3; ++i) {
      engine::Node* tab = Home(tabs[i]);
      EXPECT_FLOAT_EQ(tab->RectSize().x, third);
      EXPECT_FLOAT_EQ(tab->Find("Chosen/bg")->RectSize().x, third);
      EXPECT_FLOAT_EQ(tab->LocalPosition().x, third * float(i - 1));
    }
    EXPECT_FLOAT_EQ(ContentX(), -c.width);
    home->OnDailyClick();
    rt->AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(ContentX(), -2 * c.width);
    EXPECT_FLOAT_EQ(Home("pages/scroll/content/daily")->Position().x, Home("pages/scroll")->Position().x)
        << "the daily page is in view";
  }
}

TEST_F(HomeTest, TappingTheTabInViewPlaysRefreshesAndSlidesAgain) {
  Boot();
  Played();
  // Set after the page was built, so the label can show 7 only if the tap refreshes the page.
  game::ApplicationModel::CurrMainLevelId(7);
  Content()->LocalPosition({-1040, 0, 0});  // left a little off by a finger
  Tap("tabs/main btn");
  EXPECT_EQ(Played(), kButton);
  EXPECT_EQ(TextOf("pages/scroll/content/main/level/label"), "Nivel 7") << "the page refreshed";
  // Part of the way through the slide the content must lie strictly between its start and the
  // page, which rules out a jump straight to -1080.
  rt->AdvanceSeconds(0.2);
  EXPECT_LT(ContentX(), -1040);
  EXPECT_GT(ContentX(), -1080);
  rt->AdvanceSeconds(0.35);
  EXPECT_FLOAT_EQ(ContentX(), -1080);
  EXPECT_EQ(ChosenTabs(), "-X-");
  EXPECT_TRUE(home->canOperate);
}

TEST_F(HomeTest, ASecondTabDuringASlideTakesOverWhereTheContentIs) {
  Boot();
  Tap("tabs/shop btn");
  rt->AdvanceSeconds(0.1);
  float halfway = ContentX();
  ASSERT_GT(halfway, -1080);
  ASSERT_LT(halfway, 0);
  Tap("tabs/daily btn");
  // Tap has already run a frame, so the new slide has taken its first step. The 400 units leave
  // room for that step but not for a leap to -2160, as the content was still right of -1080.
  EXPECT_LT(ContentX(), halfway) << "heading for the daily page";
  EXPECT_GT(ContentX(), halfway - 400) << "from where the content was, without a jump";
  rt->AdvanceSeconds(0.6);
  EXPECT_FLOAT_EQ(ContentX(), -2160);
  EXPECT_EQ(ChosenTabs(), "--X");
  EXPECT_EQ(home->scroll->CurrentPage(), 2);
  EXPECT_EQ(home->scroll->StartingPage(), 2);
  EXPECT_TRUE(Active("pages/scroll/content/shop")) << "shown on the way";
}

TEST_F(HomeTest, ASwipeMarksTheTabOfItsPageWithoutASound) {
  Boot();
  Played();
  // A quick drag of 200 pixels, under a fifth of the page's 1080, is enough to turn one page; a
  // negative dx leads to the page on the right.
  Swipe(-200);
  rt->AdvanceSeconds(0.4);
  EXPECT_EQ(ChosenTabs(), "--X");
  EXPECT_EQ(home->scroll->StartingPage(), 2);
  EXPECT_FLOAT_EQ(ContentX(), -2160);
  Swipe(200);
  rt->AdvanceSeconds(0.4);
  EXPECT_EQ(ChosenTabs(), "-X-");
  Swipe(200);
  rt->AdvanceSeconds(0.4);
  EXPECT_EQ(ChosenTabs(), "X--");
  EXPECT_FLOAT_EQ(ContentX(), 0);
  // Read once at the end, this covers all three swipes.
  EXPECT_TRUE(Played().empty());
}

TEST_F(HomeTest, TheRedPointStandsUntilBothOfTodaysPuzzlesArePassed) {
  Boot();
  EXPECT_TRUE(Active("tabs/daily btn/red point"));
  engine::LocalDate today = rt->clock.LocalToday();
  SetPref(GameConstant::LevelPassed + game::DailyPage::LevelId(today, 1), 1);
  // Hiding and showing makes the home screen look at the stored passes again; the page shown does
  // not matter, as the point sits on the tab bar.
  home->Hide();
  home->Show(1);
  EXPECT_TRUE(Active("tabs/daily btn/red point")) << "one puzzle of two";
  SetPref(GameConstant::LevelPassed + game::DailyPage::LevelId(today, 2), 1);
  home->Hide();
  home->Show(2);
  EXPECT_FALSE(Active("tabs/daily btn/red point"));
}

TEST_F(HomeTest, TheDailyTabsCalendarShowsTodayAndTurnsItsPageAtMidnight) {
  Boot();
  const int today = rt->clock.LocalToday().day;
  for (const char* state : {"Unchosen", "Chosen"}) {
    auto* day = Find(std::string("Canvas/home/tabs/daily btn/") + state + "/icon/day");
    ASSERT_NE(day, nullptr) << state;
    // Two parents up from the day label is the look itself, Unchosen or Chosen. Just one of them
    // is active after the start-up, so the test switches each on and runs a frame before reading
    // its label.
    day->Parent()->Parent()->SetActive(true);
    rt->Frame();
    EXPECT_EQ(day->GetComponent<engine::Text>()->GetText(), std::to_string(today)) << state;
  }
  // A full day from 10:00 crosses one midnight. In microseconds it is 86,400,000,000, too much for
  // 32 bits, hence the 64-bit factor.
  rt->clock.AdvanceWall(int64_t(24 * 3600) * engine::Clock::kMicros);
  rt->Frame();
  auto* day = Find("Canvas/home/tabs/daily btn/Chosen/icon/day");
  EXPECT_EQ(day->GetComponent<engine::Text>()->GetText(), std::to_string(rt->clock.LocalToday().day));
  // Without a changed date the label check above would pass even for a calendar that never turned.
  EXPECT_NE(rt->clock.LocalToday().day, today);
}

TEST_F(HomeTest, AWideScreenPutsTheTitleBesideThePlayButtonAndATallOneBringsItBack) {
  Boot();
  engine::Node* logo = Home("pages/scroll/content/main/logo");
  engine::Node* play = Home("pages/scroll/content/main/play btn");
  // Kept from before the turn, since the way back must restore these exact values and not merely
  // something close.
  const engine::Vec2 tallPlay = play->AnchoredPosition();
  const engine::Vec3 tallScale = play->LocalScale();
  rt->SetScreen({1280, 720});
  rt->Frame();
  home->Show(1);
  rt->AdvanceSeconds(1);
  // Positions are in screen pixels here, and 640 is the middle of the 1280.
  EXPECT_LT(logo->Position().x, 640) << "the title on the left";
  EXPECT_GT(play->Position().x, 640) << "the play button on the right";
  EXPECT_GT(play->LocalScale().x, tallScale.x) << "grown into the room";
  EXPECT_LT(std::abs(play->Position().y - logo->Position().y), 200) << "side by side";
  rt->SetScreen({1080, 1920});
  rt->Frame();
  EXPECT_EQ(play->AnchoredPosition(), tallPlay);
  EXPECT_EQ(play->LocalScale(), tallScale);
}

TEST_F(HomeTest, AWideScreenLaysTheShopOutInTwoColumnsAsShortAsItsRowsAndATallOneInOne) {
  Boot();
  engine::Node* content = Home("pages/scroll/content/shop/list/content");
  engine::Node* video = Home("pages/scroll/content/shop/list/content/free video");
  engine::Node* deal = Home("pages/scroll/content/shop/list/content/great deal");
  home->Show(0);
  rt->AdvanceSeconds(1);
  const float tallHeight = content->RectSize().y;
  EXPECT_LT(deal->Position().y, video->Position().y) << "one column";
  rt->SetScreen({1280, 720});
  rt->Frame();
  rt->Frame();
  EXPECT_FLOAT_EQ(deal->Position().y, video->Position().y) << "side by side";
  EXPECT_GT(deal->Position().x, video->Position().x);
  // Rows are 250 high and an odd one out takes a row of its own: seven rows, 1750 high, would
  // become ceil(3.5) = 4, so 4 * 250 + 30 = 1030.
  EXPECT_FLOAT_EQ(content->RectSize().y, std::ceil(tallHeight / 250 / 2) * 250 + 30)
      << "half the rows, and room above the first for the great deal's badge";
  rt->SetScreen({1080, 1920});
  rt->Frame();
  rt->Frame();
  EXPECT_LT(deal->Position().y, video->Position().y);
  EXPECT_FLOAT_EQ(content->RectSize().y, tallHeight);
}

TEST_F(HomeTest, AWideScreenPutsTheCalendarBesideThePlayButtonAndTheGiftsAndATallOneBringsThemBack) {
  Boot();
  engine::Node* month = Home("pages/scroll/content/daily/calendar/month");
  engine::Node* play = Home("pages/scroll/content/daily/calendar/play btn");
  engine::Node* gifts = Home("pages/scroll/content/daily/gifts");
  const engine::Vec2 tallGifts = gifts->AnchoredPosition();
  home->Show(2);
  rt->SetScreen({1920, 1080});
  rt->AdvanceSeconds(1);
  // Taken from the page itself once the slide is over, so left and right are judged against where
  // the page now stands.
  const float middle = Home("pages/scroll/content/daily")->Position().x;
  EXPECT_LT(month->Position().x, middle) << "the calendar on the left";
  EXPECT_GT(play->Position().x, middle) << "the play button on the right";
  EXPECT_GT(gifts->Position().x, middle) << "the gifts under it";
  EXPECT_GT(play->Position().y, gifts->Position().y);
  EXPECT_GT(month->LocalScale().x, 1) << "grown into the room";
  rt->SetScreen({1080, 1920});
  rt->Frame();
  EXPECT_FLOAT_EQ(month->Position().x, play->Position().x) << "one column again";
  EXPECT_EQ(gifts->AnchoredPosition(), tallGifts);
  EXPECT_EQ(month->LocalScale().x, 1);
}

TEST_F(HomeTest, OnAWideScreenAPopUpGrowsToTheHeightWithinTheScreenAndRefitsWhenItTurns) {
  Boot({1280, 720});
  struct Case {
    const char* popUp;
    bool grows;  // a window as tall as the room already stays as it is
  };
  for (Case c : {Case{"settings pop", true}, Case{"great deal pop", true}, Case{"credits pop", true},
                 Case{"achievements pop", false}}) {
    SCOPED_TRACE(c.popUp);
    auto* window = Home(c.popUp)->GetComponent<game::PopWindow>();
    ASSERT_NE(window, nullptr);
    engine::Node* content = window->contentParent;
    // The window's own height is the limit its scaled content must keep within.
    const float room = window->GetNode()->RectSize().y;
    window->DoPopShowAnimation();
    rt->AdvanceSeconds(1);
    const float scale = content->LocalScale().x;
    EXPECT_GE(scale, 1);
    // The margin of 0.01 keeps a rounding difference from counting as growth.
    EXPECT_EQ(scale > 1.01f, c.grows);
    EXPECT_LE(content->RectSize().y * scale, room) << "nothing clipped";
    rt->SetScreen({1080, 1920});
    rt->Frame();
    EXPECT_EQ(content->LocalScale().x, 1) << "a tall screen shows it as designed";
    rt->SetScreen({1280, 720});
    rt->Frame();
    // The window stays open through both turns, so the scale must be worked out anew on each and
    // come back to the same value.
    EXPECT_FLOAT_EQ(content->LocalScale().x, scale);
    // Closed before the next case, which also finds the screen wide again.
    window->DoPopHideAnimation();
    rt->AdvanceSeconds(1);
    EXPECT_FALSE(window->GetNode()->ActiveSelf());
  }
}

TEST_F(HomeTest, NoBannerStaysUpWhileTheHomeScreenIs) {
  Boot();
  auto* ads = game::VESKADManager::Instance();
  ASSERT_EQ(ads->GetNode(), Find("ads")) << "the scene's own ad facade";
  ads->ShowBanner();
  ASSERT_TRUE(Find("ads/house banner")->ActiveSelf());
  // ShowBanner puts the banner up at once, and the home screen takes it down within the next
  // frame.
  rt->Frame();
  EXPECT_FALSE(Find("ads/house banner")->ActiveSelf());

  home->Hide();
  ads->ShowBanner();
  // Many frames pass with the home screen hidden, so a banner it still took down would be caught.
  rt->AdvanceSeconds(0.5);
  EXPECT_TRUE(Find("ads/house banner")->ActiveSelf()) << "a level shows it";
  home->Show(1);
  rt->Frame();
  EXPECT_FALSE(Find("ads/house banner")->ActiveSelf());
}

TEST_F(HomeTest, TheSettingsButtonOpensTheSettings) {
  Boot();
  Played();
  Tap("header/setting btn");
  EXPECT_EQ(Played(), kButton);
  rt->AdvanceSeconds(0.4);
  EXPECT_TRUE(Active("settings pop"));
}

TEST_F(HomeTest, ALevelEnteredDuringTheStartUpLeavesAWorkingHomeScreen) {
  rt.emplace();
  ASSERT_TRUE(rt->Scenes().LoadScene("main"));
  rt->Frame();
  // Two frames in, the start-up is unfinished, as the main tab is tapped on the sixth. Hiding here
  // interrupts it, and the second that follows is longer than it would have needed.
  rt->Frame();
  home = game::HomePageManager::Instance();
  home->Hide();
  rt->AdvanceSeconds(1);
  home->Show(1);
  rt->AdvanceSeconds(0.6);
  EXPECT_FALSE(Active("loading"));
  EXPECT_TRUE(Active("pages/scroll/content/main"));
  EXPECT_FLOAT_EQ(ContentX(), -1080);
  // Being on the right page is not enough: the tabs must also still follow the scroll after the
  // broken start-up.
  Swipe(-200);
  rt->AdvanceSeconds(0.4);
  EXPECT_EQ(ChosenTabs(), "--X") << "swipes are followed";
}

}  // namespace
