/*
 * Checks how a task list is turned from JSON text into tasks, with faults collected as error lines
 * instead of stopping the read. Most cases hand text directly to TaskList::Parse together with the
 * resource name that starts each error; the others go through TaskList::Load, which needs a
 * runtime with its resource root set. A faulty task is dropped alone, while text that is no JSON
 * array loses the whole list. The last test applies the same reader to the lists of the game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/scene/Runtime.h"
#include "game/tasks/Task.h"
#include "support/LogCapture.h"

using game::TaskList;
using game::TaskType;

namespace {

// One faulty text and what must be left of it. Each text holds exactly one fault, because the test
// expects exactly one error.
struct BadList {
  const char* what;
  TaskType type;
  const char* text;
  size_t kept;            // tasks that still read
  const char* errorPart;  // part of the one error line
};

class TaskListBadInput : public ::testing::TestWithParam<BadList> {};

// Errors name a task by its id where one could be read, and otherwise by its place counted from 1:
// the 7 at the front of a list is "task 1 of the list". 4294967296 is 2 to the power of 32, just
// past any 32-bit id. "1_2" is a valid pair of stages for a main task but is refused for a daily
// one, which has a single target and reward.
const BadList kBadLists[] = {
    {"not JSON", TaskType::Main, "[{\"id\": 1,", 0, "data/task_main: not a JSON array"},
    {"not an array", TaskType::Daily, R"({"id": 1})", 0, "data/task_daily: not a JSON array"},
    {"an element that is no object", TaskType::Daily,
     R"([7, {"id": 2, "desp": "d", "conditions": "5", "coins": "50"}])", 1, "task 1 of the list: not a JSON object"},
    {"no id", TaskType::Main, R"([{"desp": "d", "conditions": "1_2", "coins": "1_2"}])", 0, "task 1 of the list"},
    {"an id past 32 bits", TaskType::Main, R"([{"id": 4294967296, "desp": "d", "conditions": "1", "coins": "1"}])", 0,
     "32-bit"},
    {"a missing description", TaskType::Daily, R"([{"id": 3, "conditions": "5", "coins": "50"}])", 0,
     "task 3: no text \"desp\""},
    {"an empty stage list", TaskType::Main,
     R"([{"id": 8, "desp": "d", "conditions": "", "coins": ""},
         {"id": 9, "desp": "d", "conditions": "5_20", "coins": "1_2"}])",
     1, "data/task_main: task 8: the targets \"\" are not a list of positive numbers"},
    {"a stage that is no number", TaskType::Main,
     R"([{"id": 2, "desp": "d", "conditions": "10_x_100", "coins": "1_2_3"}])", 0, "task 2: the targets \"10_x_100\""},
    {"a stage past 32 bits", TaskType::Main,
     R"([{"id": 2, "desp": "d", "conditions": "10_99999999999", "coins": "1_2"}])", 0, "task 2: the targets"},
    {"stages out of order", TaskType::Main, R"([{"id": 2, "desp": "d", "conditions": "50_10", "coins": "1_2"}])", 0,
     "do not ascend"},
    {"fewer rewards than stages", TaskType::Main, R"([{"id": 2, "desp": "d", "conditions": "10_50", "coins": "5"}])", 0,
     "one reward for each stage"},
    {"a reward that is no number", TaskType::Daily, R"([{"id": 2, "desp": "d", "conditions": "5", "coins": "mucho"}])",
     0, "the rewards \"mucho\""},
    {"a zero target", TaskType::Daily, R"([{"id": 2, "desp": "d", "conditions": "0", "coins": "5"}])", 0,
     "positive numbers"},
    {"stages in a daily task", TaskType::Daily, R"([{"id": 2, "desp": "d", "conditions": "1_2", "coins": "1_2"}])", 0,
     "one target and one reward"},
    {"an id used twice", TaskType::Daily,
     R"([{"id": 2, "desp": "a", "conditions": "5", "coins": "5"}, {"id": 2, "desp": "b", "conditions": "6", "coins": "6"}])",
     1, "task 2: the id is taken"},
};

}  // namespace

TEST_P(TaskListBadInput, KeepsTheReadableTasksAndNamesFileAndTask) {
  const BadList& c = GetParam();
  auto read = TaskList::Parse(c.text, TaskList::ResourceOf(c.type), c.type);
  EXPECT_EQ(read.tasks.size(), c.kept);
  // Has to be an ASSERT, since the next lines read errors[0].
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_NE(read.errors[0].find(c.errorPart), std::string::npos) << read.errors[0];
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(read.errors[0].rfind(TaskList::ResourceOf(c.type), 0), 0u) << "the error starts with the file";
}

INSTANTIATE_TEST_SUITE_P(Table, TaskListBadInput, ::testing::ValuesIn(kBadLists), [](const auto& info) {
  std::string name;
  // Spaces aren't allowed in test names; "not JSON" becomes "not_JSON". The cast keeps isalnum
  // defined for negative char values.
  for (char ch : std::string(info.param.what)) name += std::isalnum((unsigned char)ch) ? ch : '_';
  return name;
});

// Targets and rewards may be JSON strings or plain numbers, and both end up as text: 10 becomes
// "10". Task 13 stays ahead of task 2, so reading doesn't sort by id, and the accented letter has
// to survive unchanged.
TEST(TaskList, ReadsTasksInFileOrderWithNumbersWrittenEitherWay) {
  auto read = TaskList::Parse(R"([
      {"id": 13, "desp": "Supera X niveles rápidos", "conditions": "3_10_30", "coins": "50_120_250"},
      {"id": 2, "desp": "Supera X niveles", "conditions": 10, "coins": 50}])",
                              "data/task_main", TaskType::Main);
  EXPECT_TRUE(read.errors.empty());
  ASSERT_EQ(read.tasks.size(), 2u);
  EXPECT_EQ(read.tasks[0].id, 13);
  EXPECT_EQ(read.tasks[0].desp, "Supera X niveles rápidos");
  EXPECT_EQ(read.tasks[0].conditions, "3_10_30");
  EXPECT_EQ(read.tasks[1].id, 2);
  EXPECT_EQ(read.tasks[1].conditions, "10");
  EXPECT_EQ(read.tasks[1].coins, "50");
}

TEST(TaskList, AMissingFileIsAnErrorNamingTheResource) {
  engine::Runtime rt;
  // This folder is never created, so the read has to fail; the process id makes a clash with an
  // existing one unlikely.
  auto dir = std::filesystem::temp_directory_path() / ("lumo-tasks-missing-" + std::to_string(::getpid()));
  rt.SetResourceRoot(dir);
  // Has to exist before Load, or the line logged there would be missed.
  LogCapture log;
  auto read = TaskList::Load(TaskType::Daily);
  EXPECT_TRUE(read.tasks.empty());
  // The failure is reported twice: in the result for the caller, and in the log.
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_TRUE(log.Has("data/task_daily: cannot be read", engine::LogLevel::Error));
}

// The lists the game ships: every task reads, each id of the trigger table that the game
// advances has its task, targets are a few minutes of play a day and three to five stages.
TEST(TaskList, TheShippedListsReadWholeAndCoverEveryReportedId) {
  engine::Runtime rt;
  rt.SetResourceRoot(LUMO_RESOURCE_DIR);
  auto daily = TaskList::Load(TaskType::Daily);
  auto main = TaskList::Load(TaskType::Main);
  // An empty error list also rules out duplicate ids, which the sets below would hide.
  EXPECT_TRUE(daily.errors.empty());
  EXPECT_TRUE(main.errors.empty());
  std::set<int> dailyIds, mainIds;
  for (auto& t : daily.tasks) {
    dailyIds.insert(t.id);
    int32_t target = 0;
    // Stops the test if the target isn't one whole number, because the limit below would then be
    // checked against a meaningless value.
    ASSERT_TRUE(TaskList::ToInt(t.conditions, target));
    EXPECT_LE(target, 10) << "daily task " << t.id;
  }
  for (auto& t : main.tasks) {
    mainIds.insert(t.id);
    // Pieces splits at the underscores, so "3_10_30" counts as three stages.
    auto stages = TaskList::Pieces(t.conditions).size();
    EXPECT_GE(stages, 3u) << "main task " << t.id;
    EXPECT_LE(stages, 5u) << "main task " << t.id;
    // The X is where the current target is put. Without it the text would read the same at every
    // stage.
    EXPECT_NE(t.desp.find('X'), std::string::npos) << "main task " << t.id << " names its target";
  }
  // Compared as whole sets, so an extra task fails just like a missing one. A new task therefore
  // has to be added here too; note that the main list has no 6.
  EXPECT_EQ(dailyIds, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mainIds, (std::set<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}));
}
