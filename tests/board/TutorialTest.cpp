/*
 * Walks the board's tutorial overlay through taps sent to the input system and checks which panel
 * shows, where the finger points and which finished flags are set in ApplicationModel. Steps 1 and
 * 2 follow each other within one visit to main level 1, step 3 waits for a hint on level 3 and
 * step 4 for a delete on level 4. Tests that open a later main level move the main counter along
 * with the id given to Open.
 */
#include "BoardFixture.h"
#include "engine/ui/Text.h"

using game::ApplicationModel;
using game::GameType;

class TutorialTest : public BoardTest {
 protected:
  engine::Node* Overlay() { return board->tutor; }
  // The panel on show and its message, or "" when the overlay is hidden.
  std::string Shown() {
    if (!Overlay()->ActiveSelf()) return "";
    for (int n = 1; n <= 4; ++n) {
      engine::Node* panel = Overlay()->Find("tutor " + std::to_string(n));
      if (panel->ActiveSelf())
        return std::to_string(n) + ": " + panel->GetComponentInChildren<engine::Text>()->GetText();
    }
    // An overlay that is active with no panel on it gets its own text, so it cannot pass for a
    // hidden one.
    return "overlay without a panel";
  }
  bool FingerOn(engine::Node* widget) {
    auto a = Overlay()->Find("finger")->Position(), b = widget->Position();
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
  }
  engine::TapStatus Tap(engine::Node* node) {
    // The status tells whether the tap could reach the node; the time after it lets the board
    // respond before the test reads its state.
    auto status = rt.GetInput().TapNode(node).status;
    rt.AdvanceSeconds(0.3);
    return status;
  }
};

TEST_F(TutorialTest, FirstLevelTeachesTheTapAndTheTakeBack) {
  ASSERT_TRUE(Open("SOL", GameType::Main, "1"));
  EXPECT_EQ(Shown(), "1: Toca una letra para escribir la respuesta");
  EXPECT_TRUE(FingerOn(board->letterDesps[0]->GetNode()));
  EXPECT_EQ(Tap(board->letterDesps[1]->GetNode()), engine::TapStatus::Blocked) << "only the lifted tile answers";

  EXPECT_EQ(Tap(board->letterDesps[0]->GetNode()), engine::TapStatus::Ok);
  EXPECT_EQ(Answer(), "S  ");
  EXPECT_EQ(Shown(), "2: Toca la letra de la respuesta para quitarla");
  EXPECT_TRUE(FingerOn(board->solutions[0]->GetNode()));
  // Each step is marked finished by its own tap, so a player who leaves now has step 1 behind them
  // and step 2 still open.
  EXPECT_TRUE(ApplicationModel::tutor1Finished());
  EXPECT_FALSE(ApplicationModel::tutor2Finished());

  EXPECT_EQ(Tap(board->solutions[0]->GetNode()), engine::TapStatus::Ok);
  EXPECT_EQ(Answer(), "   ");
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(ApplicationModel::tutor2Finished());
  EXPECT_EQ(Tap(board->letterDesps[1]->GetNode()), engine::TapStatus::Ok) << "the whole board answers again";

  ASSERT_TRUE(Open("SOL", GameType::Main, "1"));
  EXPECT_EQ(Shown(), "") << "finished steps never come back";
}

TEST_F(TutorialTest, PropStepsComeBackUntilThePropIsUsed) {
  ApplicationModel::HintCnt(3);
  ApplicationModel::CurrMainLevelId(2);
  ASSERT_TRUE(Open("SOL", GameType::Main, "2"));
  EXPECT_EQ(Shown(), "");

  ApplicationModel::CurrMainLevelId(3);
  ASSERT_TRUE(Open("SOL", GameType::Main, "3"));
  EXPECT_EQ(Shown(), "3: Usa una pista para ver una letra de la respuesta");
  EXPECT_TRUE(FingerOn(board->hintBtn));
  // Opening the level again without using the hint must not count as finishing the step.
  ASSERT_TRUE(Open("SOL", GameType::Main, "3"));
  EXPECT_EQ(Shown(), "3: Usa una pista para ver una letra de la respuesta") << "shown again until the hint is used";
  EXPECT_EQ(Tap(board->hintBtn), engine::TapStatus::Ok);
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(ApplicationModel::tutor3Finished());

  ApplicationModel::CurrMainLevelId(4);
  ASSERT_TRUE(Open("CASA", GameType::Main, "4"));
  EXPECT_EQ(Shown(), "4: Usa la bomba para quitar letras que sobran");
  EXPECT_EQ(Tap(board->hintBtn), engine::TapStatus::Blocked);
  EXPECT_EQ(Tap(board->deleteBtn), engine::TapStatus::Ok);
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(ApplicationModel::tutor4Finished());
}

TEST_F(TutorialTest, DailyPuzzlesShowNoStepButTheHintStillFinishesItsStep) {
  // A main level opened at this counter would start step 1; the daily type is what keeps the
  // overlay away.
  ASSERT_TRUE(Open("SOL", GameType::Daily, "20261223-1"));
  EXPECT_EQ(Shown(), "") << "counter 1, but a daily puzzle";

  ApplicationModel::CurrMainLevelId(3);
  ApplicationModel::HintCnt(1);
  ASSERT_TRUE(Open("SOL", GameType::Daily, "20261223-2"));
  // No panel is on show here, so the flag is set by using the hint itself, not by closing a step.
  board->OnHintClick();
  EXPECT_TRUE(ApplicationModel::tutor3Finished());
}

TEST_F(TutorialTest, LeavingMidStepDropsTheLift) {
  ASSERT_TRUE(Open("SOL", GameType::Main, "1"));
  ASSERT_EQ(Tap(board->letterDesps[0]->GetNode()), engine::TapStatus::Ok);
  ASSERT_EQ(Shown().substr(0, 1), "2");
  board->release();
  ApplicationModel::CurrMainLevelId(2);
  ASSERT_TRUE(Open("SOL", GameType::Main, "2"));
  EXPECT_EQ(Shown(), "") << "step 2 only follows step 1 in one visit";
  // The lift is a Canvas on the highlighted widget's node. Since release() came in the middle of
  // step 2, it must be gone from the answer slot when the next level opens.
  EXPECT_EQ(board->solutions[0]->GetNode()->GetComponent<engine::Canvas>(), nullptr);
}
