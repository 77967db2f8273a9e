/*
 * Exercises the hint, delete and share actions of the board and checks what each takes from the
 * player and what it reports. A test sets the counts with Stock, opens a board for a given
 * solution through the BoardTest fixture, calls the click handler and lets time pass. It then
 * reads the pool tiles, the answer slots, the analytics events and the tasks that the
 * constructor's handler collects. A bare Events() call before the action drops what opening the
 * board had reported.
 */
#include <algorithm>

#include "BoardFixture.h"
#include "engine/ui/Text.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/services/Toast.h"

using game::ApplicationModel;
using game::GameType;

namespace {

// A node or text that cannot be found gives a marker instead of a crash, and the marker cannot be
// mistaken for an empty label.
std::string Label(engine::Node* node) {
  auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
  return text ? text->GetText() : "<no label>";
}

// Counts the tiles whose letter has left the pool, whether it was placed in the answer or removed
// by a delete.
int Hidden(const game::LevelController* board) {
  return int(std::count_if(board->letterDesps.begin(), board->letterDesps.end(), [](auto* t) { return !t->filled; }));
}

}  // namespace

class PropsTest : public BoardTest {
 protected:
  PropsTest() {
    // Counter 5 is past main levels 1, 3 and 4, on which TutorialTest meets the tutorial steps.
    ApplicationModel::CurrMainLevelId(5);
    game::MessageCenter::OnTaskChanged.Assign([this](game::TaskType type, int32_t id, int32_t change) {
      tasks.push_back({int(type), id, change});
    });
  }
  // The handler captures this; left assigned, the next task message would write into a destroyed
  // fixture.
  ~PropsTest() override { game::MessageCenter::OnTaskChanged.Assign(nullptr); }
  void Stock(int hints, int deletes, int coins) {
    ApplicationModel::HintCnt(hints);
    ApplicationModel::DeleteCnt(deletes);
    ApplicationModel::DiamondCnt(coins);
  }
  // Gives the board a known pool (the solution is the level's).
  void SetPool(const std::vector<std::string>& pool) {
    // Each tile's index is its place in the pool, which the delete test reads back. The pool must
    // not be longer than the board's tiles, since nothing here checks the bound.
    for (size_t i = 0; i < pool.size(); ++i) board->letterDesps[i]->SetData(pool[i], int32_t(i));
  }
  bool ShopOpen() { return Find("Canvas/shop pop")->ActiveSelf(); }

  struct Task {
    int type, id, change;
    friend bool operator==(const Task&, const Task&) = default;
  };
  std::vector<Task> tasks;
};

TEST_F(PropsTest, PaysWithAFreePropFirstThenCoinsElseOpensTheShop) {
  struct Case {
    const char* name;
    int free, coins;
    bool shop;
    int freeAfter, coinsAfter;
    std::vector<std::string> events;
  };
  // A hint costs 80 coins once the free ones are gone. With 2 free and 50 coins, one free hint
  // goes and the coins stay; 79 coins open the shop and nothing is taken; 80 coins end at 0.
  const Case cases[] = {
      {"free hint", 2, 50, false, 1, 50, {"game_pop_use"}},
      {"too few coins", 0, 79, true, 0, 79, {}},
      {"just enough coins", 0, 80, false, 0, 0, {"consume_coin", "game_pop_use"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stock(c.free, 0, c.coins);
    ASSERT_TRUE(Open("SOL"));
    Events();
    tasks.clear();
    board->OnHintClick();
    EXPECT_EQ(game::Toast::Shown(), c.shop ? "Te faltan monedas para una pista" : "");
    rt.AdvanceSeconds(0.5);
    EXPECT_EQ(ShopOpen(), c.shop);
    EXPECT_EQ(ApplicationModel::HintCnt(), c.freeAfter);
    EXPECT_EQ(ApplicationModel::DiamondCnt(), c.coinsAfter);
    EXPECT_EQ(Events(), c.events);
    // The count belongs to the opened board: the first row ends at 1, yet the second must read 0
    // after its own Open.
    EXPECT_EQ(board->hintTimes, c.shop ? 0 : 1);
    EXPECT_EQ(tasks.empty(), c.shop);
    // The rows share one scene, so the shop is closed by hand and the toast is waited out;
    // otherwise the last row would still see both from the row before.
    Find("Canvas/shop pop")->SetActive(false);
    rt.AdvanceSeconds(game::Toast::kShownSeconds);
  }
}

TEST_F(PropsTest, PropButtonsShowTheFreeCountOrThePrice) {
  Stock(2, 0, 500);
  ASSERT_TRUE(Open("SOL"));
  engine::Node* hint = board->hintBtn;
  EXPECT_TRUE(hint->Find("count")->ActiveSelf());
  EXPECT_FALSE(hint->Find("price")->ActiveSelf());
  EXPECT_EQ(Label(hint->Find("count/num")), "2");
  EXPECT_FALSE(board->deleteBtn->Find("count")->ActiveSelf());
  EXPECT_TRUE(board->deleteBtn->Find("price")->ActiveSelf());

  // The label is read with no time passed, so the button has to be redrawn within the click. The
  // second click uses the last free hint and swaps the count for the price.
  board->OnHintClick();
  EXPECT_EQ(Label(hint->Find("count/num")), "1");
  board->OnHintClick();
  EXPECT_FALSE(hint->Find("count")->ActiveSelf());
  EXPECT_TRUE(hint->Find("price")->ActiveSelf());
}

TEST_F(PropsTest, HintFixesOneLetterAndPaysCoinsWithItsReports) {
  Stock(0, 0, 100);
  ASSERT_TRUE(Open("SOL"));
  Events();
  board->OnHintClick();
  rt.AdvanceSeconds(0.5);
  // Which slot gets the hint is left open: the test asks for exactly one fixed slot holding its
  // right letter.
  auto fixed = std::count_if(board->solutions.begin(), board->solutions.end(), [](auto* s) { return s->isFixed; });
  EXPECT_EQ(fixed, 1);
  for (auto* slot : board->solutions)
    if (slot->isFixed) {
      EXPECT_TRUE(slot->isFilledRight());
    }
  EXPECT_EQ(Hidden(board), 1) << "the hinted letter came out of the pool";
  // The first task carries the coins spent, here 80; a delete sends the same three tasks with 160.
  EXPECT_EQ(tasks, (std::vector<Task>{{1, 8, 80}, {1, 3, 1}, {0, 3, 1}}));
  auto events = analytics->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].params,
            (engine::AnalyticsParams{{"product_type", std::string("hint")}, {"coin_num", int64_t{80}}}));
  EXPECT_EQ(events[1].params, (engine::AnalyticsParams{{"stage", std::string("7")}, {"name", std::string("hint")}}));
  auto played = Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "bought_joker"), played.end());
}

TEST_F(PropsTest, HintMovesAWronglyPlacedLetterInsteadOfTakingATile) {
  Stock(5, 0, 0);
  ASSERT_TRUE(Open("SOL"));
  Type("SLO");  // slots 1 and 2 each hold the other's letter
  // S is right, while L and O stand in each other's slots. If the hint picks slot 1, its L returns
  // to the pool and the O moves over from slot 2. That leaves one fixed slot, one empty slot and
  // two tiles out of the pool.
  ASSERT_EQ(Hidden(board), 3);
  board->OnHintClick();
  rt.AdvanceSeconds(0.5);
  int fixed = 0, empty = 0;
  for (auto* slot : board->solutions) {
    fixed += slot->isFixed;
    empty += !slot->filled;
  }
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(empty, 1) << "the other slot gave its letter to the hinted one";
  EXPECT_EQ(Hidden(board), 2) << "the hinted slot's wrong letter went back; no tile was taken";
  EXPECT_TRUE(board->solutions[0]->filled && board->solutions[0]->letter == "S");
}

TEST_F(PropsTest, HintOnTheLastEmptySlotCompletesTheLevel) {
  Stock(1, 0, 0);
  ASSERT_TRUE(Open("SOL"));
  Type("SO");
  board->OnHintClick();
  // The completion is not reported with the click: it comes between 0.25 s and 0.35 s after the
  // hint.
  rt.AdvanceSeconds(0.25);
  EXPECT_EQ(Completions(), 0);
  rt.AdvanceSeconds(0.1);
  EXPECT_EQ(Completions(), 1);
  EXPECT_EQ(Answer(), "SOL");
  board->OnHintClick();
  EXPECT_EQ(ApplicationModel::HintCnt(), 0) << "a solved board takes no more hints";
}

TEST_F(PropsTest, DeleteKeepsTheAnswersFirstLettersInPoolOrder) {
  Stock(0, 0, 200);
  ASSERT_TRUE(Open("CASA"));
  // CASA needs C, A, S and A. Going through the pool in order, tiles 1 (A), 2 (C), 3 (A) and 4 (S)
  // cover that; the later A, C and S at 5, 6 and 8 are surplus and go with the rest.
  SetPool({"X", "A", "C", "A", "S", "A", "C", "B", "S", "Q", "Z", "Y"});
  board->OnLetterClick(board->letterDesps[1], false);  // a wrong A in slot 0
  rt.AdvanceSeconds(0.2);
  Events();
  tasks.clear();
  board->OnDeleteClick();
  rt.AdvanceSeconds(0.5);

  EXPECT_EQ(Answer(), "    ") << "placed letters went back";
  std::vector<int> shown;
  for (auto* t : board->letterDesps)
    if (t->filled) shown.push_back(t->index);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
  // A delete costs 160 coins, so 200 leaves 40.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 40);
  EXPECT_EQ(tasks, (std::vector<Task>{{1, 8, 160}, {1, 3, 1}, {0, 3, 1}}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"consume_coin", "game_pop_use"}));
  EXPECT_FALSE(board->deleteBtn->ActiveSelf());
  EXPECT_EQ(board->deleteBtn->LocalScale().x, 1) << "scale restored for the next level";
  EXPECT_EQ(board->deleteTimes, 1);
  EXPECT_TRUE(PlateIs(board->normalColor));
}

TEST_F(PropsTest, DeleteLeavesHintedLettersAndWorksOncePerLevelAcrossVisits) {
  Stock(1, 3, 0);
  ASSERT_TRUE(Open("CASA"));
  board->OnHintClick();
  rt.AdvanceSeconds(0.2);
  std::string hinted = Answer();
  board->OnDeleteClick();
  rt.AdvanceSeconds(0.5);
  // A hinted letter stays in its slot, unlike the placed A of the test before, which went back to
  // the pool.
  EXPECT_EQ(Answer(), hinted);
  EXPECT_EQ(ApplicationModel::DeleteCnt(), 2);

  board->OnDeleteClick();
  EXPECT_EQ(ApplicationModel::DeleteCnt(), 2) << "second delete on the level";

  // Saving and opening again must bring back both the hinted letter and the used delete; without
  // the saved flag the player could delete a second time.
  board->SaveProgress();
  ASSERT_TRUE(Open("CASA"));
  EXPECT_TRUE(board->deleted);
  EXPECT_FALSE(board->deleteBtn->ActiveSelf());
  EXPECT_EQ(Answer(), hinted);
  board->OnDeleteClick();
  EXPECT_EQ(ApplicationModel::DeleteCnt(), 2) << "after leaving and entering again";
  // One of the four letters of CASA is already hinted, so three tiles stay and nine of the twelve
  // are out.
  EXPECT_EQ(Hidden(board), 12 - 3) << "the pool keeps only the three letters still to place";
}

TEST_F(PropsTest, ShareSendsTheBoardAndCountsOncePerFiveMinutes) {
  rt.clock.SetUtcNowMicros(1'800'000'000LL * engine::Clock::kMicros);
  ASSERT_TRUE(Open("SOL"));
  auto shareTasks = [&] { return std::count(tasks.begin(), tasks.end(), Task{1, 4, 1}); };

  board->OnShareClick();
  EXPECT_TRUE(shares->Requests().empty()) << "the picture is taken at the end of the frame";
  rt.Frame();
  ASSERT_EQ(shares->Requests().size(), 1u);
  EXPECT_EQ(shares->Requests()[0], (engine::RecordingShareSheet::Request{
                                       "7", "¿Me ayudas con este acertijo? Toca aquí:\n", ""}));
  EXPECT_EQ(shareTasks(), 1);

  // 299 s is one second short of the window. The uncounted share must not restart it, because one
  // second later, at 300 s, the next share counts.
  rt.clock.AdvanceWall(299 * engine::Clock::kMicros);
  board->OnShareClick();
  rt.Frame();
  EXPECT_EQ(shares->Requests().size(), 2u) << "a share is never refused";
  EXPECT_EQ(shareTasks(), 1);

  rt.clock.AdvanceWall(1 * engine::Clock::kMicros);
  board->OnShareClick();
  EXPECT_EQ(shareTasks(), 2) << "five minutes after the counted share";

  // The clock stands still from here on, so these shares can count again just because the stored
  // time is unreadable.
  engine::Prefs::Store().SetString(game::GameConstant::LastShareTimeStamp, "yesterday-ish");
  board->OnShareClick();
  EXPECT_EQ(shareTasks(), 3) << "an unreadable time counts as none";
  engine::Prefs::Store().SetString(game::GameConstant::LastShareTimeStamp, "99999999999-01-01 00:00:00.000");
  board->OnShareClick();
  EXPECT_EQ(shareTasks(), 4) << "so does a year no int holds";
}
