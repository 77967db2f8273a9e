/*
 * Checks the rules of a single task row without any page: which stage is offered, when it can be
 * claimed, how counts grow and how rows are sorted. Each test makes rows with SetData, then
 * reports progress through OnTaskChanged or writes the stored keys itself, and compares the row's
 * answers with the preferences. The local clock matters as well, since the keys of daily tasks
 * contain the date.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/tasks/Achievements.h"
#include "game/tasks/TaskController.h"
#include "support/HeadlessGame.h"

using game::Task;
using game::TaskController;
using game::TaskType;

namespace {

// Rows without a view, on a clock at 10:00 local time on 10 March 2026.
class TaskRowTest : public ::testing::Test {
 protected:
  TaskRowTest() {
    StartHeadlessGame();
    // This is 09:00 UTC; the offset of one hour below makes it ten o'clock local time, 14 hours
    // before the next local midnight.
    rt.clock.SetUtcNowMicros(1773133200LL * engine::Clock::kMicros);
    rt.clock.SetLocalOffsetSeconds(3600);
  }
  TaskController* MakeRow(TaskType type, const Task& task) {
    auto* row = rt.CreateRoot("row " + std::to_string(task.id))->AddComponent<TaskController>();
    row->SetData(type, task);
    return row;
  }
  static engine::PreferenceStore& Store() { return engine::Prefs::Store(); }

  engine::Runtime rt;
};

// One stored situation of a main task and the answers expected for it; claimed lists stage numbers
// counted from 0.
struct StageCase {
  int32_t count;
  std::vector<int> claimed;
  int32_t state;
  bool claimable, completed;
  const char* desp;
};

class MainStages : public TaskRowTest, public ::testing::WithParamInterface<StageCase> {};

// Targets 10_50_100: the highest stage reached is offered, or the one after it once claimed.
const StageCase kStageCases[] = {
    {0, {}, 0, false, false, "Supera 10 niveles"},
    {10, {}, 0, true, false, "Supera 10 niveles"},
    {55, {}, 1, true, false, "Supera 50 niveles"},  // stage 0 was jumped over
    {40, {0}, 1, false, false, "Supera 50 niveles"},
    {120, {0}, 2, true, false, "Supera 100 niveles"},  // stage 1 is never offered
    {60, {0, 1}, 2, false, false, "Supera 100 niveles"},
    {120, {0, 2}, 2, false, true, "¡Tarea completada!"},
    {5, {0, 1, 2}, 0, false, true, "¡Tarea completada!"},
};

}  // namespace

TEST_P(MainStages, CurrentStageClaimAndCompletion) {
  const StageCase& c = GetParam();
  auto* row = MakeRow(TaskType::Main, {77, "Supera X niveles", "10_50_100", "5_10_20"});
  // The keys are written after SetData, so the checks below hold only if the row reads the store
  // when asked rather than keeping early values.
  Store().SetInt("task_count_77", c.count);
  for (int stage : c.claimed) Store().SetInt("task_claimed_77_" + std::to_string(stage), 1);
  EXPECT_EQ(row->getCurrState(), c.state);
  EXPECT_EQ(row->canClaim(), c.claimable);
  // Completion hangs on the claim of the last stage. With stages 0 and 2 claimed the task is
  // complete although stage 1 was skipped, and a count of 5 does not undo it.
  EXPECT_EQ(row->isTaskCompleted(), c.completed);
  row->RefreshView();
  // The field is compared after RefreshView, which brings it in line with getCurrState. For a
  // count of 60 with stages 0 and 1 claimed both give 2, whose reward is 20.
  EXPECT_EQ(row->currState, c.state);
  EXPECT_EQ(row->getTaskDesp(), c.desp);
  const int rewards[] = {5, 10, 20};
  EXPECT_EQ(row->getRewardCoin_main(row->currState), rewards[c.state]);
}

INSTANTIATE_TEST_SUITE_P(Table, MainStages, ::testing::ValuesIn(kStageCases));

TEST_F(TaskRowTest, AJumpPastTwoTargetsOffersOnlyTheHigherStageAndItsBanner) {
  auto* row = MakeRow(TaskType::Main, {77, "Supera X niveles", "10_50_100", "5_10_20"});
  Store().SetInt("task_count_77", 40);
  Store().SetInt("task_claimed_77_0", 1);
  row->RefreshView();
  // From 40 to 120 in one report, past the targets 50 and 100 together. The banner key of stage 1
  // must stay unset, or the player would be told of a stage that is not offered.
  row->OnTaskChanged(80);
  EXPECT_EQ(Store().GetInt("task_count_77", 0), 120);
  EXPECT_EQ(row->currState, 2);
  EXPECT_TRUE(row->canClaim());
  EXPECT_TRUE(Store().HasKey("task_showd_77_2"));
  EXPECT_FALSE(Store().HasKey("task_showd_77_1"));
}

TEST_F(TaskRowTest, CountersStopAtTheLargestIntInsteadOfWrapping) {
  auto* main = MakeRow(TaskType::Main, {8, "Gasta X monedas", "400_1600", "40_120"});
  auto* daily = MakeRow(TaskType::Daily, {2, "Supera X niveles", "5", "50"});
  // Adding 160 would pass the limit by 60. A wrapped count would turn negative and take away the
  // claim checked at the end.
  Store().SetInt("task_count_8", std::numeric_limits<int32_t>::max() - 100);
  Store().SetInt("task_count_2026-3-10-2", std::numeric_limits<int32_t>::max());
  main->OnTaskChanged(160);
  daily->OnTaskChanged(1);
  EXPECT_EQ(Store().GetInt("task_count_8", 0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Store().GetInt("task_count_2026-3-10-2", 0), std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(main->canClaim());
}

TEST_F(TaskRowTest, ADailyTaskStartsOverAtLocalMidnight) {
  auto* row = MakeRow(TaskType::Daily, {2, "Supera X niveles", "2", "50"});
  row->OnTaskChanged(2);
  EXPECT_TRUE(row->canClaim());
  EXPECT_TRUE(Store().HasKey("task_showd_2026-3-10-2"));
  row->stateClaimed_daily();
  EXPECT_FALSE(row->canClaim());
  EXPECT_TRUE(row->isTaskCompleted());

  rt.clock.AdvanceWall(14LL * 3600 * engine::Clock::kMicros);  // 00:00 local on 11 March
  // Month and day have no leading zeros, and the closing dash separates the date from the task id
  // in the keys.
  EXPECT_EQ(TaskController::datePart(), "2026-3-11-");
  EXPECT_EQ(row->getDailyTaskCount(), 0);
  EXPECT_FALSE(row->isTaskCompleted());
  // The target is 2, so the first report of the new day must not be enough; it would be if
  // yesterday's count were carried over.
  row->OnTaskChanged(1);
  EXPECT_FALSE(row->canClaim());
  row->OnTaskChanged(1);
  EXPECT_TRUE(row->canClaim()) << "claimed yesterday, claimable again today";
  EXPECT_TRUE(Store().HasKey("task_showd_2026-3-11-2"));
  EXPECT_EQ(Store().GetInt("task_count_2026-3-10-2", 0), 2) << "yesterday's keys stay";
}

TEST_F(TaskRowTest, DescriptionsPutTheTargetForX) {
  EXPECT_EQ(MakeRow(TaskType::Daily, {2, "Supera X niveles", "5", "50"})->getTaskDesp(), "Supera 5 niveles");
  // A text without an X stays as it is. The main task below has two targets and, with nothing
  // counted, names the first.
  EXPECT_EQ(MakeRow(TaskType::Daily, {1, "Abre Lumo hoy", "1", "20"})->getTaskDesp(), "Abre Lumo hoy");
  EXPECT_EQ(MakeRow(TaskType::Main, {3, "Usa X ayudas", "10_50", "1_2"})->getTaskDesp(), "Usa 10 ayudas");
}

TEST_F(TaskRowTest, SortPutsTheMostAdvancedOpenTasksFirstAndCompletedOnesLastById) {
  struct Row {
    int id;
    float completion;
    bool claimed;
  };
  const Row rows[] = {{1, 0.2f, false}, {2, 1, true}, {3, 1, false},   {4, 0.2f, false},
                      {5, 0, false},    {6, 1, true}, {7, 0.6f, false}};
  std::vector<TaskController*> list;
  // Built from id 7 down to 1, so rows 1 and 4, equal at 0.2, come out by id only if the sort
  // compares ids.
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
    auto* row = MakeRow(TaskType::Daily, {it->id, "d", "5", "5"});
    row->TotalCompletion = it->completion;
    if (it->claimed) row->stateClaimed_daily();
    list.push_back(row);
  }
  game::Achievements::Sort(list);
  std::vector<int> order;
  for (auto* row : list) order.push_back(row->taskId);
  // Task 3 is full but unclaimed and leads, followed by 0.6, the two at 0.2 and 0. Tasks 2 and 6
  // are just as full, but claimed, so they go last.
  EXPECT_EQ(order, (std::vector<int>{3, 7, 1, 4, 5, 2, 6}));
}
