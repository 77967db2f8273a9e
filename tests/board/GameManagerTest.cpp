/*
 * Checks what the game manager does when a level ends by victory or by the return button. Victory
 * is called directly, without playing the word, and the outcome is read from the task reports, the
 * stored counters and the analytics events. Lists filled while a level opens are emptied first, so
 * that what remains comes from the step under test.
 */
#include "BoardFixture.h"
#include "game/core/MessageCenter.h"

using game::ApplicationModel;
using game::GameType;

class GameManagerTest : public BoardTest {
 protected:
  GameManagerTest() {
    // The handler captures this fixture, so the destructor must unassign it before the object is
    // gone.
    game::MessageCenter::OnTaskChanged.Assign([this](game::TaskType type, int32_t id, int32_t change) {
      tasks.push_back({int(type), id, change});
    });
  }
  ~GameManagerTest() override { game::MessageCenter::OnTaskChanged.Assign(nullptr); }
  // Each report as task type, id and change, in the order received.
  std::vector<std::array<int, 3>> tasks;
};

TEST_F(GameManagerTest, QuickMainCompletionReportsItsTasksRecordsAndLogs) {
  ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("GATITO", GameType::Main, "5"));
  // Open already let 1 s pass, so the level has run for 8 s, the duration the event's last
  // parameter must carry.
  rt.AdvanceSeconds(7);
  Events();
  tasks.clear();
  board->hintTimes = 1;
  manager->VictoryGame(GameType::Main, 1, 0);
  EXPECT_EQ(tasks, (std::vector<std::array<int, 3>>{{0, 2, 1}, {1, 2, 1}, {1, 11, 1}, {1, 13, 1}}));
  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), 6);
  EXPECT_EQ(manager->playedLvCount, 1);
  EXPECT_EQ(Completions(), 1);
  auto events = analytics->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "game_finish");
  auto& p = events[0].params;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[1], (std::pair<std::string, engine::AnalyticsValue>{"result", std::string("success")}));
  EXPECT_EQ(p[3].second, engine::AnalyticsValue{int64_t{1}});
  EXPECT_NEAR(std::get<double>(p[5].second), 8, 0.05);
}

TEST_F(GameManagerTest, SecondDailyPuzzleOfTheDateReportsOnEveryCompletion) {
  // Matches the date in the level id 20230307-2, whose suffix marks the second puzzle.
  manager->date = {2023, 3, 7};
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Open("SOL", GameType::Daily, "20230307-2"));
    tasks.clear();
    manager->VictoryGame(GameType::Daily, 0, 0);
    // The first completion reports two tasks. Repeating the same puzzle drops the type 0 report
    // and keeps the type 1 report.
    if (round == 0)
      EXPECT_EQ(tasks, (std::vector<std::array<int, 3>>{{0, 4, 1}, {1, 5, 1}}));
    else
      EXPECT_EQ(tasks, (std::vector<std::array<int, 3>>{{1, 5, 1}}));
  }
  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), 1) << "a daily puzzle leaves the main counter";
}

TEST_F(GameManagerTest, ReturnSavesTheBoardAndGoesHomeToTheModesTab) {
  ASSERT_TRUE(Open("SOL", GameType::Daily, "20261223-1"));
  Type("S");
  rt.AdvanceSeconds(2);
  Events();
  // A tap through the real input, so the button must be visible and wired, not just its handler
  // correct.
  ASSERT_EQ(rt.GetInput().TapNode(Find("Canvas/play header/return btn")).status, engine::TapStatus::Ok);
  rt.Frame();
  EXPECT_FALSE(board->GetNode()->ActiveSelf());
  EXPECT_FALSE(Find("Canvas/play header")->ActiveSelf());
  // The key ends in the level id, which gives each puzzle its own saved board.
  EXPECT_TRUE(engine::Prefs::Store().HasKey("game_saved_data_20261223-1"));
  auto events = analytics->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].params[1].second, engine::AnalyticsValue{std::string("return")});
}
