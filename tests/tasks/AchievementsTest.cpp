/*
 * Runs the whole task page against a started game: progress reports, claims, rewards, red points,
 * the daily countdown and the buttons that lead to a level. Boot starts a world, OpenPage shows
 * the pop-up, and the tests then tap nodes by path and read back labels, preferences and
 * analytics. Progress and claims live in preferences, under dated keys for daily tasks and undated
 * ones for main tasks, which is why a test can prepare a state by writing keys and why a second
 * Boot finds the first one's progress. One fixture swaps in task lists of its own.
 */
#include <filesystem>
#include <fstream>

#include "TasksFixture.h"
#include "engine/ui/ScrollRect.h"
#include "game/board/LevelController.h"
#include "game/content/LoadingManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/MessageCenter.h"

using game::MessageCenter;
using game::TaskType;

namespace {

// Claim button of daily task 1, the one task that start-up alone makes claimable.
constexpr const char* kClaimOf1 = "Canvas/home/achievements pop/content/daily/rows/task 1/claim";

// Gives an empty string when the event has no product_type or holds it as something other than a
// string, so a comparison fails instead of std::get throwing.
std::string Product(const engine::RecordingAnalytics::Event& e) {
  for (const auto& [key, value] : e.params)
    if (key == "product_type" && std::holds_alternative<std::string>(value)) return std::get<std::string>(value);
  return "";
}

}  // namespace

// The page is built before the login check reports the new day: daily task 1 is claimable and
// announced, and its red points light.
TEST_F(TasksTest, StartUpCountsTheLoginDayAndLightsTheDailyRedPoints) {
  Boot();
  // One login is counted twice: under today's key for the daily task and under the bare id for the
  // main task, whose count goes on over the days.
  EXPECT_EQ(Pref(std::string("task_count_") + kToday + "1"), 1);
  EXPECT_EQ(Pref("task_count_1"), 1);
  EXPECT_TRUE(Row(TaskType::Daily, 1)->canClaim());
  EXPECT_TRUE(HasPref(std::string("task_showd_") + kToday + "1"));
  EXPECT_EQ(TextAt("Canvas/notification/task/content"), "Abre Lumo hoy");
  EXPECT_TRUE(page->haveClaimable_daily);
  // Main task 1 has counted the login too, but one day does not reach its first target.
  EXPECT_FALSE(page->haveClaimable_main);
  EXPECT_TRUE(Active(kHomeRedPoint));

  OpenPage();
  EXPECT_TRUE(Active(std::string(kPop) + "content/daily tab/red point"));
  EXPECT_FALSE(Active(std::string(kPop) + "content/main tab/red point"));
  EXPECT_TRUE(Active(std::string(kPop) + "content/daily tab/selected"));
  EXPECT_FALSE(Active(std::string(kPop) + "content/main"));
  EXPECT_EQ(Order(TaskType::Daily), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(TextAt(RowPath(TaskType::Daily, 2) + "/desp"), "Supera 5 niveles");
  EXPECT_EQ(TextAt(RowPath(TaskType::Daily, 2) + "/progress"), "0/5");
  EXPECT_EQ(TextAt(RowPath(TaskType::Daily, 2) + "/reward/coin/label"), "+50");
  EXPECT_TRUE(Active(RowPath(TaskType::Daily, 2) + "/go"));
  EXPECT_TRUE(Active(kClaimOf1));

  // A second start on the same day counts nothing and announces nothing again.
  Boot();
  // The preferences outlast the second Boot, so the day already counted must be recognised; a
  // count of 2 would mean each start counts as a new day.
  EXPECT_EQ(Pref(std::string("task_count_") + kToday + "1"), 1);
  EXPECT_NE(TextAt("Canvas/notification/task/content"), "Abre Lumo hoy");
  EXPECT_TRUE(Active(kHomeRedPoint));
}

TEST_F(TasksTest, ClaimingADailyTaskPaysWithTheFlightAndCountsTowardTaskSixAfterAFifthOfASecond) {
  Boot();
  OpenPage();
  // Drops the sounds of starting and opening, so the first one played next belongs to the claim.
  sounds->TakePlayed();
  Tap(kClaimOf1);
  EXPECT_EQ(Played().front(), "button");
  EXPECT_EQ(Pref(std::string("task_claimed_") + kToday + "1"), 1);
  std::string six = std::string("task_count_") + kToday + "6";
  // The claim itself is stored at once, but its report to task 6 comes about 0.2 seconds later:
  // nothing yet at 0.15, counted by 0.25.
  rt->AdvanceSeconds(0.15);
  EXPECT_EQ(Pref(six, 0), 0);
  rt->AdvanceSeconds(0.1);
  EXPECT_EQ(Pref(six, 0), 1);
  EXPECT_EQ(Order(TaskType::Daily).back(), 1) << "the claimed row sorts last";
  EXPECT_TRUE(Active(RowPath(TaskType::Daily, 1) + "/claimed"));
  EXPECT_FALSE(Active(RowPath(TaskType::Daily, 1) + "/claim"));
  EXPECT_FALSE(Active(std::string(kPop) + "content/daily tab/red point"));
  EXPECT_FALSE(Active(kHomeRedPoint));

  rt->AdvanceSeconds(3);  // the coin flight lands on the pop-up's own counter
  // The reward of 20 on top of the 200 coins the player starts with.
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), 220);
  EXPECT_EQ(TextAt(std::string(kPop) + "content/coins/number"), "220");
  auto income = analytics->EventsNamed("obtain_coin");
  ASSERT_FALSE(income.empty());
  EXPECT_EQ(Product(income.back()), "task_reward_daily");

  // Task 6 itself: claiming it reports nothing.
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 6, 3);
  EXPECT_TRUE(Row(TaskType::Daily, 6)->canClaim());
  EXPECT_TRUE(Active(kHomeRedPoint));
  Tap(RowPath(TaskType::Daily, 6) + "/claim");
  rt->AdvanceSeconds(0.5);
  // Half a second is well past the delay of a claim report, so a count still at 4 proves that
  // claiming task 6 does not feed task 6.
  EXPECT_EQ(Pref(six, 0), 4);
  EXPECT_FALSE(Active(kHomeRedPoint));
  // The open tasks come first; the two claimed ones follow in the order of their ids, not of their
  // claiming.
  EXPECT_EQ(Order(TaskType::Daily), (std::vector<int>{2, 3, 4, 5, 1, 6}));
}

TEST_F(TasksTest, ClaimingAMainStagePaysItsRewardAndMovesToTheNextStage) {
  Boot();
  // Exactly the first target: reaching it is enough, passing it is not needed.
  MessageCenter::sendMsgTaskChange(TaskType::Main, 2, 10);
  EXPECT_TRUE(page->haveClaimable_main);
  OpenPage();
  Tap(std::string(kPop) + "content/main tab");
  EXPECT_TRUE(Active(std::string(kPop) + "content/main tab/red point"));
  EXPECT_FALSE(Active(std::string(kPop) + "content/time left"));
  EXPECT_EQ(Order(TaskType::Main).front(), 2);
  std::string row = RowPath(TaskType::Main, 2);
  EXPECT_EQ(TextAt(row + "/stage/label"), "Etapa 1 de 4");
  EXPECT_EQ(TextAt(row + "/progress"), "10/10");
  Tap(row + "/claim");
  rt->AdvanceSeconds(3);
  // Main claims are kept per stage, counted from 0 in the key although the label shows the same
  // stage as 1.
  EXPECT_EQ(Pref("task_claimed_2_0"), 1);
  // The 200 coins at the start plus 50 for the first stage.
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), 250);
  EXPECT_EQ(Product(analytics->EventsNamed("obtain_coin").back()), "task_ reward_main");
  // Three seconds have passed, far more than a daily claim needs to report itself, so this zero is
  // not just an early look.
  EXPECT_EQ(Pref(std::string("task_count_") + kToday + "6", 0), 0) << "main claims count for no daily task";
  EXPECT_EQ(TextAt(row + "/desp"), "Supera 50 niveles");
  EXPECT_EQ(TextAt(row + "/stage/label"), "Etapa 2 de 4");
  // Claiming does not use up the progress: the 10 levels count on toward the next target of 50.
  EXPECT_EQ(TextAt(row + "/progress"), "10/50");
  EXPECT_EQ(TextAt(row + "/reward/coin/label"), "+150");
  EXPECT_TRUE(Active(row + "/no claim"));
  EXPECT_FALSE(Active(std::string(kPop) + "content/main tab/red point"));
  EXPECT_TRUE(Active(kHomeRedPoint)) << "daily task 1 is still open";
}

TEST_F(TasksTest, AMainTaskWithEveryStageClaimedShowsItsCompletion) {
  Boot();
  // Written after the page was built, so opening it must read the stored claims again for the row
  // to show them.
  for (int stage = 0; stage < 3; ++stage) SetPref("task_claimed_4_" + std::to_string(stage), 1);
  SetPref("task_count_4", 25);
  OpenPage();
  Tap(std::string(kPop) + "content/main tab");
  std::string row = RowPath(TaskType::Main, 4);
  EXPECT_EQ(TextAt(row + "/desp"), "¡Tarea completada!");
  // With no stage left to offer, the label stays on the last one instead of running on to a
  // fourth.
  EXPECT_EQ(TextAt(row + "/stage/label"), "Etapa 3 de 3");
  EXPECT_TRUE(Active(row + "/claimed"));
  EXPECT_TRUE(Active(row + "/reward/rewarded"));
  EXPECT_FALSE(Active(row + "/reward/coin"));
  EXPECT_EQ(Order(TaskType::Main).back(), 4);
}

// Two hints bought with coins on the real board.
TEST_F(TasksTest, HintsBoughtWithCoinsCountTheCoinsAndTheProps) {
  Boot();
  // With no hints in stock, each click has to buy one with coins.
  game::ApplicationModel::HintCnt(0);
  game::ApplicationModel::DiamondCnt(500);
  auto* manager = game::GameManager::Instance();
  ASSERT_TRUE(manager->generateMap(game::GameType::Main, {"7", "GATO", "", ""}, {}));
  rt->AdvanceSeconds(1);
  for (int i = 0; i < 2; ++i) {
    manager->lvController->OnHintClick();
    rt->AdvanceSeconds(1);
  }
  // Two hints at 80 coins each: 500 - 160 = 340. The same 160 goes to main task 8, which counts
  // coins, while the tasks with id 3 count the 2 hints.
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), 340);
  EXPECT_EQ(Pref("task_count_8"), 160);
  EXPECT_EQ(Pref("task_count_3"), 2);
  EXPECT_EQ(Pref(std::string("task_count_") + kToday + "3"), 2);
}

TEST_F(TasksTest, TheCountdownAndTheDailyTasksFollowTheWallClockAcrossMidnightAndBack) {
  Boot();
  SetPref(std::string("task_count_") + kToday + "2", 3);
  const std::string label = std::string(kPop) + "content/time left";
  const std::string progress = std::string(kPop) + "content/daily/rows/task 2/progress";
  // Moves the wall clock alone; 14 hours after ten in the morning is local midnight, so the
  // offsets below are written around 14 * 3600.
  auto at = [this](int64_t localSecondsAfterTenAm) {
    rt->clock.SetUtcNowMicros((kTenAmLocal + localSecondsAfterTenAm) * engine::Clock::kMicros);
  };
  at(14 * 3600 - 30);  // 23:59:30 local
  OpenPage();
  std::string first = TextAt(label);
  // Opening the pop-up takes some time itself, so the label may already have lost a second.
  EXPECT_TRUE(first == "Actualizar en: 00:00:29" || first == "Actualizar en: 00:00:30") << first;
  EXPECT_EQ(TextAt(progress), "3/5");
  rt->AdvanceSeconds(10);
  EXPECT_EQ(TextAt(label), "Actualizar en: 00:00:19");

  // Past midnight with the pop-up open: the new day's countdown and its tasks from zero.
  rt->AdvanceSeconds(35);
  // About 15 seconds into the new day. The prefix has 20 characters, which leaves out the seconds
  // that depend on the frames run so far.
  EXPECT_EQ(TextAt(label).substr(0, 20), "Actualizar en: 23:59");
  // The new day reads a new key, and nothing is stored there yet.
  EXPECT_EQ(TextAt(progress), "0/5");

  // The clock set back to the evening before: the longer wait, and that day's tasks again.
  at(13 * 3600 + 30 * 60);  // 23:30:00 local
  rt->AdvanceSeconds(1.5);
  std::string back = TextAt(label);
  EXPECT_TRUE(back == "Actualizar en: 00:29:58" || back == "Actualizar en: 00:29:59") << back;
  // The 3 levels were kept under the earlier date, so they return with it; clearing them at
  // midnight would show 0/5 here.
  EXPECT_EQ(TextAt(progress), "3/5");

  // Closed, the countdown stops; reopened it counts from the wall clock.
  Tap(std::string(kPop) + "content/close");
  rt->AdvanceSeconds(1);
  EXPECT_FALSE(Active(std::string(kPop)));
  at(14 * 3600 + 60);  // 00:01:00 local
  OpenPage();
  // One minute past midnight leaves 23:59:00, and the time spent opening takes it just below.
  EXPECT_EQ(TextAt(label).substr(0, 20), "Actualizar en: 23:58");
}

namespace {

// One row of the table for the go buttons: the task tapped, the puzzles solved beforehand and the
// level expected to load.
struct GoCase {
  const char* what;
  int task;
  std::vector<int> solvedToday;  // today's daily puzzles already solved
  const char* enters;            // the level that downloads, or "" for none
};

class DailyGoButtons : public TasksTest, public ::testing::WithParamInterface<GoCase> {};

const GoCase kGoCases[] = {
    {"levels task plays the next main level", 2, {}, "150"},
    {"daily task plays today's first puzzle", 4, {}, "20260310-1"},
    {"claims task plays today's second puzzle", 6, {1}, "20260310-2"},
    {"daily task after both puzzles plays the next main level", 4, {1, 2}, "150"},
    {"daily task with only the second solved plays nothing", 4, {2}, ""},
};

}  // namespace

TEST_P(DailyGoButtons, LeadWhereTheTaskIsDone) {
  const GoCase& c = GetParam();
  game::ApplicationModel::CurrMainLevelId(150);
  // The solved puzzles and the main level are set before Boot, so the game starts with them
  // already in place.
  for (int puzzle : c.solvedToday) SetPref("game_level_passed_20260310-" + std::to_string(puzzle), 1);
  Boot();
  OpenPage();
  Pop("content/daily")->GetComponent<engine::ScrollRect>()->NormalizedPosition({0, 0});  // the last rows
  // The new scroll position needs a frame before the rows stand where the tap looks for them.
  rt->Frame();
  Tap(RowPath(TaskType::Daily, c.task) + "/go");
  rt->AdvanceSeconds(0.5);
  EXPECT_FALSE(Active(std::string(kPop))) << "the pop-up closes";
  if (*c.enters) {
    std::string expected = std::string("level ") + c.enters + " downloads from";
    // The download starts some time after the pop-up has closed, so the log is polled rather than
    // read once.
    EXPECT_TRUE(RunUntil([&] { return log.Has(expected, engine::LogLevel::Info); })) << expected;
  } else {
    // Waits longer before checking that nothing happened; a level that was merely slow to load
    // would otherwise pass unnoticed.
    rt->AdvanceSeconds(2);
    EXPECT_FALSE(log.Has("downloads from", engine::LogLevel::Info));
    EXPECT_EQ(game::LoadingManager::Instance()->CurtainState(), "up");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DailyGoButtons, ::testing::ValuesIn(kGoCases), [](const auto& info) {
  std::string name;
  // GoogleTest accepts just letters, digits and underscores in these names, so "today's" becomes
  // "today_s". The cast matters because isalnum is undefined for negative char values.
  for (char ch : std::string(info.param.what)) name += std::isalnum((unsigned char)ch) ? ch : '_';
  return name;
});

namespace {

// A resource folder with the game's layouts and art and task lists of the test's own.
class TaskFilesTest : public TasksTest {
 protected:
  ~TaskFilesTest() override {
    // The runtime goes first, while its resource folder still exists; the base fixture would
    // release it only after the folder is gone.
    rt.reset();
    std::filesystem::remove_all(root);
  }
  // Writes both task lists and then starts the game on them. The streams are temporaries, closed
  // at the end of their statements, so the files are complete before Boot reads them.
  void BootWith(const std::string& daily, const std::string& main) {
    namespace fs = std::filesystem;
    fs::remove_all(root);
    fs::create_directories(root / "game" / "data");
    // The real folders are linked, not copied. remove_all deletes such links without following
    // them, so the cleanup leaves the real resources alone.
    for (const char* dir : {"layouts", "assets", "config"})
      fs::create_directory_symlink(fs::path(LUMO_RESOURCE_DIR) / dir, root / dir);
    std::ofstream(root / "game/data/task_daily.json") << daily;
    std::ofstream(root / "game/data/task_main.json") << main;
    Boot(kTenAmLocal, root);
  }
  // The process id and the test name keep tests that run side by side out of each other's folders.
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("lumo-tasks-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}  // namespace

// A damaged task list: the page shows what could be read, names the file and the task, and the
// reports of the lost tasks go nowhere.
TEST_F(TaskFilesTest, ADamagedTaskFileLeavesTheReadableTasksOnThePage) {
  // The daily list breaks off in the middle of a string, so none of it can be read. In the main
  // list task 2 has no targets and task 3 has one that is no number; each is dropped alone, and
  // task 1 stays.
  BootWith("[{\"id\": 1, \"desp\": \"Abre",
           R"([{"id": 1, "desp": "Juega X días", "conditions": "3_7", "coins": "50_100"},
               {"id": 2, "desp": "Supera X niveles", "conditions": "", "coins": ""},
               {"id": 3, "desp": "Usa X ayudas", "conditions": "10_abc", "coins": "1_2"}])");
  EXPECT_TRUE(log.Has("data/task_daily: not a JSON array", engine::LogLevel::Error));
  EXPECT_TRUE(log.Has("data/task_main: task 2:", engine::LogLevel::Error));
  EXPECT_TRUE(log.Has("data/task_main: task 3:", engine::LogLevel::Error));
  EXPECT_TRUE(page->dailyTaskContollers.empty());
  ASSERT_EQ(page->mainTaskControllers.size(), 1u);
  // Task 2 is in neither list now, so both reports find no row and must change nothing.
  MessageCenter::sendMsgTaskChange(TaskType::Main, 2, 5);
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 2, 5);
  OpenPage();
  EXPECT_TRUE(Order(TaskType::Daily).empty());
  EXPECT_FALSE(Active(kHomeRedPoint));
  Tap(std::string(kPop) + "content/main tab");
  EXPECT_EQ(Order(TaskType::Main), (std::vector<int>{1}));
  EXPECT_EQ(TextAt(RowPath(TaskType::Main, 1) + "/desp"), "Juega 3 días");
}

// A list with more tasks than the layout has rows gets rows of the row prefab, in file order.
TEST_F(TaskFilesTest, ATaskBeyondTheLayoutsRowsGetsARowOfItsOwn) {
  std::string daily = "[";
  // The login report gives task 1 a count of 1 of 9, so none of these six is claimable and task 7
  // alone can light the red point.
  for (int id = 1; id <= 6; ++id)
    daily += R"({"id": )" + std::to_string(id) + R"(, "desp": "Tarea X", "conditions": "9", "coins": "5"},)";
  daily += R"({"id": 7, "desp": "Supera X niveles más", "conditions": "1", "coins": "25"}])";
  BootWith(daily, R"([{"id": 2, "desp": "Supera X niveles", "conditions": "10_50", "coins": "50_150"}])");
  EXPECT_TRUE(log.Has("no row for daily task 7: one is added"));
  ASSERT_EQ(page->dailyTaskContollers.size(), 7u);
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 7, 1);
  EXPECT_TRUE(Active(kHomeRedPoint));
  OpenPage();
  EXPECT_EQ(Order(TaskType::Daily).front(), 7);
  Tap(RowPath(TaskType::Daily, 7) + "/claim");
  rt->AdvanceSeconds(3);
  // The 200 coins at the start plus the 25 of task 7: the added row pays like those of the layout.
  EXPECT_EQ(game::ApplicationModel::DiamondCnt(), 225);
  Tap(std::string(kPop) + "content/main tab");
  EXPECT_EQ(Order(TaskType::Main), (std::vector<int>{2})) << "the rows left over are hidden";
}

TEST_F(TasksTest, TheListScrollsWhenItIsLongerThanThePopUp) {
  Boot(kTenAmLocal);
  OpenPage();
  Tap(std::string(kPop) + "content/main tab");
  rt->Frame();
  engine::Node* list = Pop("content/main");
  engine::Node* rows = Pop("content/main/rows");
  // The rows must be taller than the list that shows them, or there would be nothing to scroll.
  EXPECT_GT(rows->RectSize().y, list->RectSize().y);
  // Twelve rows, the eleven gaps between them and the space at the ends: 12 + 2880 + 264 + 24 =
  // 3180.
  EXPECT_FLOAT_EQ(rows->RectSize().y, 12 + 12 * 240 + 11 * 24 + 24);
  auto* scroll = list->GetComponent<engine::ScrollRect>();
  scroll->NormalizedPosition({0, 0});
  rt->Frame();
  engine::Node* last = rows->Child(rows->ChildCount() - 1);
  EXPECT_LE(last->Position().y - last->RectSize().y / 2, list->Position().y + 1) << "the last row comes into view";
}
