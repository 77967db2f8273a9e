/*
 * Drives the daily calendar through stored progress, the clock and taps, then compares the cells,
 * the play offer, the sounds and the log with what each date should give. Progress goes into the
 * preference store, and a boot, a month change or a return to the tab makes the page read it. A
 * second boot within a test builds a new runtime but keeps that store, which is how lasting state
 * is checked. Reading the sounds or the entered levels also empties them, so each check covers
 * only what happened since the one before.
 */
#include <gtest/gtest.h>

#include "daily/DailyFixture.h"
#include "engine/core/Math.h"
#include "engine/scene/Layout.h"

using game::DailyPage;
using game::GameConstant;
using Result = game::HouseAds::CloseResult;

namespace {

// The helpers read the grid through `page`, so they work only after Boot has set it.
class DailyCalendarTest : public DailyTest {
 protected:
  // A row counts once if at least one of its cells is switched on; the row's own switch is not
  // consulted.
  int RowsShown() {
    int shown = 0;
    for (engine::Node* row : page->rows) {
      bool any = false;
      for (size_t i = 0; i < row->ChildCount(); ++i) any = any || row->Child(i)->ActiveSelf();
      shown += any ? 1 : 0;
    }
    return shown;
  }
  int CellsShown() {
    int shown = 0;
    for (engine::Node* row : page->rows)
      for (size_t i = 0; i < row->ChildCount(); ++i) shown += row->Child(i)->ActiveSelf() ? 1 : 0;
    return shown;
  }
  // How many selection frames are switched on (a cell shows the one of its look).
  int FramesShown() {
    // Both looks of a cell are searched, whichever of them is visible, so a single selected cell
    // adds 2. A frame left on in the previous cell would raise the total.
    int frames = 0;
    for (engine::Node* row : page->rows)
      for (size_t i = 0; i < row->ChildCount(); ++i)
        for (const char* path : {"completed/selected", "uncompleted/selected"})
          frames += row->Child(i)->Find(path)->ActiveSelf() ? 1 : 0;
    return frames;
  }
  // The number is read from the uncompleted look even if that look is switched off.
  engine::Color NumbColor(int day) {
    return page->dayCell(day)->Find("uncompleted/numb")->GetComponent<engine::Text>()->GetColor();
  }
  // The differences of the four channels are added up, so the tolerance is for the colour as a
  // whole and absorbs float rounding.
  static bool Same(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) < 1e-3f;
  }
};

TEST_F(DailyCalendarTest, EachMonthFillsTheRowsOfItsWeeks) {
  Boot();
  struct Case {
    int year, month, rows;
  };
  // Weeks start on Sunday, so the rows are the blanks before the 1st plus the days, divided by 7
  // and rounded up. July 2022 starts on a Friday: 5 + 31 = 36 cells need 6 rows. February 2026
  // starts on a Sunday: 0 + 28 fill exactly 4.
  for (Case c : {Case{2022, 7, 6}, Case{2022, 10, 6}, Case{2026, 2, 4}, Case{2024, 2, 5}, Case{2026, 3, 5}}) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    page->gotoDate(c.year, c.month);
    EXPECT_EQ(RowsShown(), c.rows);
    EXPECT_EQ(CellsShown(), game::DailyDates::DaysInMonth(c.year, c.month));
    EXPECT_EQ(page->dayCell(1)->Find("uncompleted/numb")->GetComponent<engine::Text>()->GetText(), "1");
  }
  // Saturday 1 October 2022 is the last cell of the first row, the 31st the first of the sixth.
  page->gotoDate(2022, 10);
  EXPECT_EQ(page->dayCell(1), page->cellAt(0, 6));
  // Six blanks precede the 1st, so day 31 has index 6 + 30 = 36, which is row 5, column 1, both
  // counted from 0.
  EXPECT_EQ(page->dayCell(31), page->cellAt(5, 1));
  EXPECT_EQ(Cell(31), "open selected") << "nothing done: the month's last day";
}

TEST_F(DailyCalendarTest, TheCellsShowTheStateOfTheirDays) {
  // A day is done with both of its puzzles passed and half done with one. The marks are written
  // before Boot so that the first build of the page finds them.
  Finish(March(1));
  Pass(March(3), 1);
  Pass(March(10), 1);
  Boot();
  EXPECT_EQ(Cell(1), "done");
  EXPECT_EQ(Cell(2), "open");
  EXPECT_EQ(Cell(3), "half");
  EXPECT_EQ(Cell(10), "half selected");
  EXPECT_EQ(Cell(11), "future");
  // March 2026 has no blanks in front, so day 32 is index 31: a cell that exists in the fifth row
  // but lies past the month's end.
  EXPECT_EQ(Cell(32), "hidden");
  engine::Node* half = page->dayCell(3);
  EXPECT_FLOAT_EQ(half->Find("uncompleted/circle/pro")->GetComponent<engine::Image>()->FillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(half->Find("uncompleted/selected")->LocalScale().x, 0.75f) << "the frame fits inside the ring";
  EXPECT_FALSE(page->dayCell(2)->Find("uncompleted/circle")->ActiveSelf());
  // A day still to come takes earlyColor, and an open day already past takes laterColor.
  EXPECT_TRUE(Same(NumbColor(11), page->earlyColor));
  EXPECT_TRUE(Same(NumbColor(2), page->laterColor));
  EXPECT_TRUE(Same(NumbColor(10), {1, 1, 1, 1})) << "the selected day";
  EXPECT_EQ(TextOf("calendar/month"), "marzo 2026");
  // Only fully finished days count towards the month: the 1st does, the half-done 3rd and 10th add
  // nothing.
  EXPECT_FLOAT_EQ(page->currProgress->FillAmount(), 1.f / 31);
}

TEST_F(DailyCalendarTest, TheMonthOpensOnTheDayThePlayerShouldPlayNext) {
  struct Case {
    const char* name;
    std::vector<int> finished;  // days of March finished
    std::vector<int> unlocked;  // days of March opened by a video
    const char* selected;
    const char* offer;
  };
  // Today is the 10th. With 8, 9 and 10 finished, the search back from today stops at the 7th,
  // which needs a video unless it has been opened. With nothing left unfinished the selection
  // falls back to today.
  const Case cases[] = {
      {"today unfinished, earlier days open", {1, 2}, {}, "20260310", "Jugar"},
      {"today finished: the latest unfinished past day", {8, 9, 10}, {}, "20260307", "video"},
      {"the latest unfinished past day, opened by a video", {8, 9, 10}, {7}, "20260307", "Jugar"},
      {"every day up to today finished", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, "20260310", "Terminado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boot does not empty the store, so without a new one the days finished by one case would
    // still count in the next.
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    for (int day : c.finished) Finish(March(day));
    for (int day : c.unlocked) SetPref(GameConstant::DailyDateUnlocked + game::DailyDates::DateKey(March(day)), 1);
    Boot();
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(PlayOffer(), c.offer);
    EXPECT_EQ(FramesShown(), 2) << "both frames of the one selected cell";
  }
}

TEST_F(DailyCalendarTest, APastMonthOpensOnItsLastUnfinishedDayOrElseItsLastDay) {
  FinishDays(2026, 2, 28);
  Boot();
  Tap("calendar/last btn");
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2026");
  EXPECT_EQ(Selected(), "20260228");
  EXPECT_EQ(PlayOffer(), "Terminado");
  EXPECT_FLOAT_EQ(page->currProgress->FillAmount(), 1.f);

  // Without the mark of its second puzzle the 20th is the only unfinished day of February.
  // gotoDate reads the store again, so no new boot is needed.
  engine::Prefs::Store().DeleteKey(GameConstant::LevelPassed + DailyPage::LevelId(Date(2026, 2, 20), 2));
  page->gotoDate(2026, 2);
  EXPECT_EQ(Selected(), "20260220");
  EXPECT_EQ(PlayOffer(), "video");
}

TEST_F(DailyCalendarTest, TheMonthsRunFromFebruary2022ToTheCurrentMonth) {
  Boot();
  struct Case {
    int year, month;
    bool out;
  };
  // The upper limit follows the clock: it stands in March 2026, so April is already out.
  for (Case c : {Case{2021, 12, true}, Case{2022, 1, true}, Case{2022, 2, false}, Case{2025, 3, false},
                 Case{2026, 2, false}, Case{2026, 3, false}, Case{2026, 4, true}, Case{2027, 1, true}})
    EXPECT_EQ(DailyPage::dateIsOut(c.year, c.month), c.out) << c.year << "-" << c.month;

  EXPECT_TRUE(Shown("calendar/last btn"));
  EXPECT_FALSE(Shown("calendar/next btn")) << "nothing after the current month";
  Tap("calendar/last btn");
  // A tap that changes the month sounds twice, unlike the step out of range further down.
  EXPECT_EQ(Played(), (std::vector<std::string>{"button", "button"}));
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2026");
  ASSERT_TRUE(Shown("calendar/next btn")) << "the way back to the current month";
  Tap("calendar/next btn");
  EXPECT_EQ(TextOf("calendar/month"), "marzo 2026");
  EXPECT_EQ(Selected(), "20260310");
  EXPECT_FALSE(Shown("calendar/next btn"));

  // From March 2026 back to February 2022 is 49 steps, so 60 are enough, and the bound ends the
  // loop even if the arrow never hides.
  for (int i = 0; i < 60 && Shown("calendar/last btn"); ++i) Tap("calendar/last btn");
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2022");
  EXPECT_FALSE(Shown("calendar/last btn"));
  // Drops the sounds of the loop, so that the next check hears only the direct call. The handler
  // is called directly because the hidden arrow cannot be tapped.
  Played();
  page->OnLastMonthClick();
  EXPECT_EQ(Played(), std::vector<std::string>{"button"}) << "a step out of range only sounds once";
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2022");
}

TEST_F(DailyCalendarTest, InTheFirstMonthNeitherArrowShows) {
  // This sets the clock 1487 days before 10 March 2026. The first month is then also the current
  // one, and both limits apply at once.
  BootOn(Date(2022, 2, 12));
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2022");
  EXPECT_EQ(Selected(), "20220212");
  EXPECT_FALSE(Shown("calendar/last btn"));
  EXPECT_FALSE(Shown("calendar/next btn"));
}

TEST_F(DailyCalendarTest, TappingADaySelectsItAndOffersWhatItNeeds) {
  Finish(March(1));
  Pass(March(3), 1);
  SetPref(GameConstant::DailyDateUnlocked + std::string("20260304"), 1);
  Boot();
  struct Case {
    int day;
    const char* offer;
  };
  // The 3rd is half done and the 4th was opened beforehand, so both can be played; the untouched
  // 5th needs a video, and the 10th is today.
  for (Case c : {Case{1, "Terminado"}, Case{3, "Jugar"}, Case{4, "Jugar"}, Case{5, "video"}, Case{10, "Jugar"}}) {
    SCOPED_TRACE(c.day);
    TapDay(c.day);
    EXPECT_EQ(Played(), std::vector<std::string>{"button"});
    EXPECT_EQ(Selected(), game::DailyDates::DateKey(March(c.day)));
    EXPECT_EQ(PlayOffer(), c.offer);
    // Exactly 2 also proves that the cell selected before has lost its frames.
    EXPECT_EQ(FramesShown(), 2);
    EXPECT_TRUE(Cell(c.day).ends_with(" selected"));
    rt->AdvanceSeconds(0.4);
    EXPECT_FLOAT_EQ(page->dayCell(c.day)->LocalScale().x, 1.f) << "the punch settles";
  }
  EXPECT_FALSE(Shown("calendar/vedio play btn/loading ads"));
  EXPECT_TRUE(Same(NumbColor(5), page->laterColor)) << "the day left";
  EXPECT_TRUE(Same(NumbColor(10), {1, 1, 1, 1}));
  // The loop ended on the 10th, whose number is white as long as it is selected. Selecting another
  // day brings out today's own colour.
  TapDay(5);
  EXPECT_TRUE(Same(NumbColor(10), {1, 0.788f, 0.235f, 1})) << "today keeps its own colour";
  Played();

  // The tap itself must land, as Tap asserts it, yet the selection stays on the 5th.
  TapDay(12);
  EXPECT_TRUE(Played().empty()) << "a future day does nothing";
  EXPECT_EQ(Selected(), "20260305");
  EXPECT_EQ(Cell(12), "future");
}

TEST_F(DailyCalendarTest, PlayEntersTheNextPuzzleOfTheSelectedDay) {
  Boot();
  Tap("calendar/play btn");
  EXPECT_EQ(Played(), std::vector<std::string>{"button"});
  rt->AdvanceSeconds(1);
  EXPECT_TRUE(Entered("20260310-1"));
  EXPECT_FALSE(Find("Canvas/home")->ActiveSelf()) << "hidden behind the curtain";

  // The new marks reach the page with the Boot that follows, which also brings the home screen
  // back.
  Pass(March(6), 1);
  Finish(March(7));
  Boot();
  TapDay(6);
  Tap("calendar/play btn");
  rt->AdvanceSeconds(1);
  EXPECT_TRUE(Entered("20260306-2")) << "a half-done past day plays on from its cell";

  Boot();
  TapDay(7);
  // Drops the sound of selecting the day, so that the check below concerns the play button alone.
  Played();
  Tap("calendar/play btn");
  rt->AdvanceSeconds(1);
  EXPECT_TRUE(Played().empty()) << "a finished day's button takes no press";
  EXPECT_FALSE(EnteredAny()) << "a finished day has nothing to play";
}

TEST_F(DailyCalendarTest, AVideoOpensAPastDayAndStartsItsPuzzleAtOnce) {
  // With today finished the page opens on the 9th, a past day that still needs its video.
  Finish(March(10));
  Boot();
  ASSERT_EQ(Selected(), "20260309");
  ASSERT_EQ(PlayOffer(), "video");
  const std::string key = std::string(GameConstant::DailyDateUnlocked) + "20260309";

  // A press with no video ready only switches on the loading sign; the next press, with one ready,
  // switches it off again.
  broker->SetScriptedReady(false);
  Tap("calendar/vedio play btn");
  EXPECT_TRUE(Shown("calendar/vedio play btn/loading ads"));
  EXPECT_FALSE(broker->Showing());
  EXPECT_FALSE(HasPref(key));

  broker->SetScriptedReady(true);
  Tap("calendar/vedio play btn");
  EXPECT_FALSE(Shown("calendar/vedio play btn/loading ads"));
  CloseVideo(Result::Closed);
  EXPECT_FALSE(HasPref(key)) << "a video closed early opens nothing";
  EXPECT_FALSE(EnteredAny());

  Tap("calendar/vedio play btn");
  CloseVideo(Result::Complete);
  // The unlock is stored as soon as the video completes, before the level is entered.
  EXPECT_EQ(Pref(key), 1);
  rt->AdvanceSeconds(1);
  EXPECT_TRUE(Entered("20260309-1"));
  auto clicks = analytics->EventsNamed(GameConstant::VedioButtonClic);
  // The three presses are the one without a video, the one closed early and the completed one.
  ASSERT_EQ(clicks.size(), 3u) << "every press is logged, ready or not";
  EXPECT_EQ(clicks[0].params, (engine::AnalyticsParams{{"position", std::string("daily_challenge")}}));

  Boot();
  TapDay(9);
  EXPECT_EQ(PlayOffer(), "Jugar") << "a day opened by video stays open";
}

TEST_F(DailyCalendarTest, ASelectedDayInTheFutureCannotBeEntered) {
  Boot();
  broker->SetScriptedReady(true);
  // The device clock goes back a day while the page shows today.
  rt->clock.AdvanceWall(-kDay * engine::Clock::kMicros);
  // No frame runs between the clock change and these calls, so the page still has the 10th
  // selected while the clock says the 9th. The handlers must compare the date with the clock
  // themselves.
  page->OnPlayClick();
  page->OnVedioPlayClick();
  rt->AdvanceSeconds(0.2);
  EXPECT_FALSE(EnteredAny());
  EXPECT_FALSE(broker->Showing());
  EXPECT_EQ(Played(), std::vector<std::string>{"button"}) << "only the video button sounds";
}

TEST_F(DailyCalendarTest, ThePageFollowsTheClockAndTheSolvedPuzzles) {
  Boot();
  EXPECT_TRUE(Find("Canvas/home/tabs/daily btn/red point")->ActiveSelf());
  // A puzzle solved behind the curtain: home again shows the day's new state.
  game::HomePageManager::Instance()->Hide();
  // This changes only the store; the page shows it once ShowDaily brings the tab back.
  Finish(March(10));
  ShowDaily();
  EXPECT_EQ(Cell(10), "done");
  EXPECT_EQ(Selected(), "20260309");
  EXPECT_FALSE(Find("Canvas/home/tabs/daily btn/red point")->ActiveSelf());

  // Left open across midnight, the page moves on to the new day by itself.
  rt->clock.AdvanceWall(14 * 3600 * engine::Clock::kMicros);  // 00:00 on the 11th
  // The page notices a new date only while frames run, so each change of the clock is followed by
  // some time.
  rt->AdvanceSeconds(1);
  EXPECT_EQ(Selected(), "20260311");
  EXPECT_EQ(Cell(11), "open selected");
  EXPECT_EQ(PlayOffer(), "Jugar");

  // A month looked back on stays in view; a new month replaces the current one.
  Tap("calendar/last btn");
  rt->clock.AdvanceWall(kDay * engine::Clock::kMicros);
  rt->AdvanceSeconds(1);
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2026");
  // The clock stood at 12 March, and 12 + 21 = 33 is two days past the month's 31.
  rt->clock.AdvanceWall(21 * kDay * engine::Clock::kMicros);  // 2 April
  rt->AdvanceSeconds(1);
  EXPECT_EQ(TextOf("calendar/month"), "febrero 2026");
  // March is now a past month, so its next arrow leads on to April, which the new date has brought
  // into range.
  Tap("calendar/next btn");
  EXPECT_EQ(TextOf("calendar/month"), "marzo 2026");
  Tap("calendar/next btn");
  EXPECT_EQ(TextOf("calendar/month"), "abril 2026");
  EXPECT_EQ(Selected(), "20260402");
}

}  // namespace

namespace {

// A page whose layout lacks its parts says so and shows what it has.
TEST(DailyLayoutTest, ABrokenLayoutIsToldAndNothingCrashes) {
  // This test does without the daily fixture: no main scene is loaded, so the page has no game
  // manager to call.
  StartHeadlessGame();
  // The capture has to exist before the layout is built, because the build itself logs the first
  // errors.
  LogCapture log;
  engine::Runtime rt;
  auto desc = nlohmann::json::parse(R"({"name": "broken", "components": [{"type": "DailyPage",
      "rows": ["no such row"], "gifts": ["nor gift"], "giftsReward": [1, 2], "giftsIntervals": "2",
      "buttons": {"OnPlayClick": "nothing"}}]})");
  engine::Node* node = engine::Layouts::Build(desc, nullptr);
  ASSERT_NE(node, nullptr);
  auto* page = node->GetComponent<DailyPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(log.Has("rows entry \"no such row\" is missing", engine::LogLevel::Error));
  EXPECT_TRUE(log.Has("has 0 gifts instead of 4", engine::LogLevel::Error));
  EXPECT_TRUE(log.Has("giftsReward needs 4 whole numbers", engine::LogLevel::Error));
  // A list of the wrong length is refused as a whole: the 1 and 2 of the layout do not replace the
  // first two amounts.
  EXPECT_EQ(page->giftsReward, (std::vector<int32_t>{50, 100, 150, 200})) << "the built-in amounts stay";
  EXPECT_EQ(page->giftsIntervals, (std::vector<int32_t>{2, 10, 20, 30}));
  page->Refresh();
  // With no rows found there is no cell for the 10th, and callers get null.
  EXPECT_EQ(page->dayCell(10), nullptr);
  EXPECT_TRUE(log.Has("the daily page has no cell for row 0", engine::LogLevel::Error));
  page->OnGiftClick(0, {2026, 3, 10}, nullptr);
  EXPECT_TRUE(log.Has("no gift window", engine::LogLevel::Error));
  page->OnPlayClick();
  page->OnVedioPlayClick();
  EXPECT_TRUE(log.Has("no game manager", engine::LogLevel::Error));
}

}  // namespace
