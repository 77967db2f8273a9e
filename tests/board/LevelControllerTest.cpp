/*
 * Plays levels on the headless board of BoardTest and checks what a player would see, hear and
 * find saved. A test opens a solution word, moves letters through the tap handlers or real taps,
 * advances the simulated clock and then reads slots, tiles, colours, sounds and stored text.
 * Checks, shakes and the victory run on that clock, so the length and place of each wait are part
 * of what is tested. Sounds pile up until Played() takes them, which is why some calls to it
 * discard the result before the step that matters.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "BoardFixture.h"
#include "game/board/PlayPage.h"
#include "game/board/SaveData.h"
#include "game/core/GameConstant.h"
#include "game/tasks/TipsManager.h"

using game::GameType;
using game::LevelController;

namespace {

// Reads tiles in board order whatever their filled flag, so a letter that has moved to a slot
// still counts as part of the pool.
std::vector<std::string> PoolLetters(const LevelController* board) {
  std::vector<std::string> out;
  for (auto* t : board->letterDesps) out.push_back(t->letter);
  return out;
}

// Takes the pool by value because each match is erased from the copy, so a repeated letter needs a
// tile of its own. With C, A, S the word CASA fails at its second A. An empty word is always
// contained.
bool Contains(std::vector<std::string> pool, const std::string& word) {
  for (auto& l : game::Utf8Letters::Split(word)) {
    auto it = std::find(pool.begin(), pool.end(), l);
    if (it == pool.end()) return false;
    pool.erase(it);
  }
  return true;
}

}  // namespace

// Lengths are compared through Split because Ñ takes two bytes in UTF-8: PIÑA is five bytes but
// must give four slots. The words cover both ends of the range, from one letter with eleven
// fillers to twelve letters with no room for a filler.
TEST_F(BoardTest, PoolHoldsTheAnswerAndFillersInTwelveTiles) {
  game::ApplicationModel::CurrMainLevelId(5);
  for (std::string word : {"CASA", "PIÑA", "ABCDEFGHIJKL", "Ñ"}) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(Open(word));
    auto pool = PoolLetters(board);
    ASSERT_EQ(pool.size(), 12u);
    EXPECT_TRUE(Contains(pool, word));
    EXPECT_EQ(board->solutions.size(), game::Utf8Letters::Split(word).size());
    // Checks the answer's own letters as well as the fillers, so a solution letter missing from
    // the alphabet would fail here too.
    for (auto& l : pool) {
      EXPECT_NE(std::find(LevelController::letters.begin(), LevelController::letters.end(), l),
                LevelController::letters.end())
          << "filler " << l;
    }
  }
}

// Looks for the letters in neighbouring tiles: G, A, T, O side by side count, while G, X, A, T, O
// do not. A one-letter word would be found wherever its tile is, so the words tested with this
// have at least two letters.
bool SpellsInOrder(const std::vector<std::string>& pool, const std::string& word) {
  auto letters = game::Utf8Letters::Split(word);
  return std::search(pool.begin(), pool.end(), letters.begin(), letters.end()) != pool.end();
}

TEST_F(BoardTest, NoPoolShowsTheAnswerInOrderAndTheFirstLevelStartsWithItsFirstLetter) {
  // Over many boards, with answers whose letters a shuffle easily leaves in a row.
  for (int level : {1, 5}) {
    game::ApplicationModel::CurrMainLevelId(level);
    // AA is the strictest case, since two neighbouring A tiles already spell it, and the
    // twelve-letter word fills the pool without fillers.
    for (std::string word : {"GATO", "PIÑA", "OSO", "AA", "ABCDEFGHIJKL"}) {
      for (int seed = 0; seed < 40; ++seed) {
        // Seeded again before each board, so that the seed printed on a failure belongs to that
        // board and not to the ones opened before it.
        rt.random.Seed(uint32_t(seed));
        ASSERT_TRUE(Open(word));
        auto pool = PoolLetters(board);
        EXPECT_FALSE(SpellsInOrder(pool, word)) << word << " seed " << seed << " level " << level;
        if (level == 1) EXPECT_EQ(pool[0], game::Utf8Letters::Split(word)[0]) << "the tutorial's tile holds it";
      }
    }
    if (level == 1) EXPECT_FLOAT_EQ(board->LettersParent->AnchoredPosition().x, 65) << "no props yet: tiles shifted";
  }
}

TEST_F(BoardTest, ShorterWordReusesTheFirstSlots) {
  ASSERT_TRUE(Open("ABCDEFG"));
  // A copy, because the next Open changes board->solutions. The pointers stay usable since the
  // slots remain in solutionsPool: it still holds seven when five are in use, with the last two
  // switched off.
  std::vector<game::SolutionController*> first = board->solutions;
  ASSERT_TRUE(Open("CASAS"));
  EXPECT_EQ(board->solutionsPool.size(), 7u);
  EXPECT_TRUE(std::equal(board->solutions.begin(), board->solutions.end(), first.begin()));
  EXPECT_FALSE(first[5]->GetNode()->ActiveSelf());
  EXPECT_FALSE(first[6]->isUsing);
}

TEST_F(BoardTest, TileTapFillsTheFirstEmptySlotAndSlotTapSendsItBack) {
  ASSERT_TRUE(Open("CASA"));
  Played();
  game::LetterDesp* c = Tile("C");
  board->OnLetterClick(c, false);
  EXPECT_EQ(Played(), std::vector<std::string>{"insert_letter"});
  EXPECT_EQ(board->solutions[0]->letter, "C");
  EXPECT_EQ(board->solutions[0]->index, c->index);
  EXPECT_FALSE(c->filled);
  // Completes the right answer, so the wait that follows outlasts the check and the victory delay,
  // and the sounds up to then are dropped before the slots are tapped.
  Type("ASA");
  rt.AdvanceSeconds(0.5);
  Played();

  // Slots 1 and 3 emptied: the next letter goes to slot 1.
  board->OnSolutionClick(board->solutions[2]);
  // The third slot was emptied before the first, yet the next letter must land in the first: the
  // choice goes by position, not by which slot became free earlier.
  board->OnSolutionClick(board->solutions[0]);
  EXPECT_EQ(Played(), (std::vector<std::string>{"remove_letter", "remove_letter"}));
  EXPECT_TRUE(c->filled) << "the letter returned to its own tile";
  rt.AdvanceSeconds(0.2);
  EXPECT_TRUE(c->LetterBg->GetNode()->ActiveSelf());
  board->OnLetterClick(Tile("S"), false);
  // An empty slot's letter reads as a space, so the text keeps one character per slot and shows
  // the gap in the third.
  EXPECT_EQ(Answer(), "SA A");

  board->OnSolutionClick(board->solutions[2]);  // empty slot
  // The one sound comes from placing the S above; the tap on the empty slot adds no remove_letter.
  EXPECT_TRUE(Played() == std::vector<std::string>{"insert_letter"});
}

TEST_F(BoardTest, FullRowAndFixedSlotIgnoreTaps) {
  ASSERT_TRUE(Open("PAN"));
  // The true makes this letter a fixed one, which is why the tap on slot 0 below must leave it in
  // place. Letters placed through OnLetterClick with false can be taken back.
  board->MoveLetterToWaitZone(Tile("P"), true);
  Type("AN");
  rt.AdvanceSeconds(0.5);
  Played();
  // Three of the twelve tiles are used, so the search is sure to find a filled one and its result
  // can be dereferenced without a test for the end.
  auto* spare = *std::find_if(board->letterDesps.begin(), board->letterDesps.end(), [](auto* t) { return t->filled; });
  board->OnLetterClick(spare, false);
  board->OnSolutionClick(board->solutions[0]);
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(spare->filled);
  EXPECT_EQ(Answer(), "PAN");
}

TEST_F(BoardTest, RightAnswerCompletesTheLevelOnceAfterTheDelay) {
  ASSERT_TRUE(Open("PIÑA"));
  Type("PIÑ");
  // Tapped directly because Type would let 0.15 s pass after the last letter and shift the times
  // measured below.
  board->OnLetterClick(Tile("A"), false);
  rt.AdvanceSeconds(0.25);  // check at 0.1 s, victory 0.2 s later
  EXPECT_EQ(Completions(), 0);
  EXPECT_TRUE(board->success);
  // Brings the clock to 0.35 s after the last tap, just past the victory due at 0.3 s. The further
  // second would show a second completion if one were still waiting.
  rt.AdvanceSeconds(0.1);
  EXPECT_EQ(Completions(), 1);
  rt.AdvanceSeconds(1);
  EXPECT_EQ(Completions(), 1);
}

TEST_F(BoardTest, QuickTapsStillWinOnce) {
  ASSERT_TRUE(Open("SOL"));
  // No time passes between taps, so the three checks are all pending when the row becomes
  // complete, and each of them finds the right answer.
  for (const char* l : {"S", "O", "L"}) board->OnLetterClick(Tile(l), false);
  rt.AdvanceSeconds(1);
  EXPECT_EQ(Completions(), 1) << "three checks found the answer complete";
}

TEST_F(BoardTest, WrongAnswerShakesInTheErrorColourUntilALetterLeaves) {
  game::ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("CASAS"));
  Played();
  // The letters of CASAS in another order, so the tiles are sure to be there. Type waits 0.15 s
  // after the last one, longer than the 0.1 s check, so the error sound has already been recorded
  // when Played() is called.
  Type("SACAS");
  auto played = Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "wrong_word"), 1);
  EXPECT_EQ(played.back(), "wrong_word");
  EXPECT_EQ(impacts->Impacts(), std::vector<engine::HapticImpact>{engine::HapticImpact::Medium});
  // Lands in the middle of the shake, when the row is off centre; a second later both the row and
  // its plate must be back at 0.
  rt.AdvanceSeconds(0.2);
  EXPECT_NE(board->SolutionParent->LocalPosition().x, 0) << "shaking";
  EXPECT_TRUE(PlateIs(board->errorColor));
  for (auto* slot : board->solutions) EXPECT_TRUE(Near(slot->textLoader->GetColor(), slot->errorColor));
  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(board->SolutionParent->LocalPosition().x, 0);
  EXPECT_FLOAT_EQ(board->solutionsBg->GetNode()->LocalPosition().x, 0);
  EXPECT_TRUE(PlateIs(board->errorColor)) << "stays until a letter leaves";

  board->OnSolutionClick(board->solutions[0]);
  rt.AdvanceSeconds(0.3);
  EXPECT_TRUE(PlateIs(board->normalColor));
  for (auto* slot : board->solutions) {
    // The slot just emptied is skipped: only letters still in the row have to return to the normal
    // colour.
    if (slot->filled) {
      EXPECT_TRUE(Near(slot->textLoader->GetColor(), slot->normalColor));
    }
  }

  board->OnSolutionClick(board->solutions[1]);
  rt.AdvanceSeconds(0.3);
  EXPECT_TRUE(PlateIs(board->normalColor));
  // The row is now two blanks and CAS, and the word's only C sits in the third slot. The C typed
  // here therefore has to be a filler, which depends on the fixture's random seed and on how
  // fillers are drawn.
  Type("CS");
  rt.AdvanceSeconds(0.3);
  EXPECT_EQ(Answer(), "CSCAS");
  EXPECT_TRUE(PlateIs(board->errorColor)) << "shown again";
}

TEST_F(BoardTest, OneCompletedWrongRowShowsTheErrorOnce) {
  game::ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("CASAS"));
  // Each move's check runs 0.1 s after it: quicker taps leave several checks that all find the
  // same complete row.
  for (double pace : {0.0, 0.05}) {
    SCOPED_TRACE(pace);
    Played();
    // Impacts() keeps its entries between calls, unlike Played(), so each round is measured as a
    // difference from this count.
    size_t impactsBefore = impacts->Impacts().size();
    for (const char* l : {"S", "A", "C", "A", "S"}) {
      board->OnLetterClick(Tile(l), false);
      // At pace 0 all five checks come due together on a full row. At 0.05 the fifth letter lands
      // at 0.2 s, and the checks due at 0.25 s and 0.3 s both find the row full.
      rt.AdvanceSeconds(pace);
    }
    rt.AdvanceSeconds(0.5);
    auto played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), "wrong_word"), 1);
    EXPECT_EQ(impacts->Impacts().size(), impactsBefore + 1);
    EXPECT_TRUE(PlateIs(board->errorColor));
    // Empties the row in one instant, so the next check sees no letters at all and must still
    // clear the error. It also leaves the row ready for the next pace.
    for (auto* slot : board->solutions) board->OnSolutionClick(slot);
    rt.AdvanceSeconds(0.5);
    EXPECT_TRUE(PlateIs(board->normalColor)) << "every letter taken out before a check ran";
  }
  // A letter taken out and put back within one check is a new complete row.
  Type("SACAS");
  Played();
  // The row spells SACAS again before the next check, so comparing its text with the last wrong
  // word would miss the change. The Played() above has already dropped the first error's sound,
  // and the one counted below belongs to this move.
  board->OnSolutionClick(board->solutions[4]);
  board->OnLetterClick(Tile("S"), false);
  rt.AdvanceSeconds(0.5);
  auto played = Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "wrong_word"), 1);
}

TEST_F(BoardTest, SavedBoardComesBackAsItWasLeft) {
  game::ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("CASA"));
  Type("CA");
  // Set by hand, since no step here uses the delete button, to see that the flag travels with the
  // saved board.
  board->deleted = true;
  rt.AdvanceSeconds(0.5);
  auto pool = PoolLetters(board);
  board->SaveProgress();
  std::string saved = engine::Prefs::Store().GetString("game_saved_data_7");
  // ordered_json keeps the keys in the order they were written; plain json would sort them, and
  // the first key would say nothing about the text.
  auto doc = nlohmann::ordered_json::parse(saved);
  EXPECT_EQ(doc.begin().key(), "letters");
  EXPECT_EQ(saved.find('\n'), std::string::npos);

  board->release();
  ASSERT_TRUE(Open("CASA"));
  EXPECT_EQ(PoolLetters(board), pool);
  EXPECT_EQ(Answer(), "CA  ");
  EXPECT_TRUE(board->deleted);
  int hidden = 0;
  for (auto* t : board->letterDesps) hidden += !t->filled;
  EXPECT_EQ(hidden, 2);
  board->OnSolutionClick(board->solutions[1]);
  EXPECT_TRUE(board->letterDesps[board->solutions[1]->index]->filled) << "restored index leads to its tile";
  // Reads the index of a slot that was just emptied, so emptying must leave it in place. The same
  // tile is tapped rather than any A, because CASA has two and the other would save a different
  // index, breaking the exact comparison of the texts below.
  board->OnLetterClick(board->letterDesps[board->solutions[1]->index], false);
  rt.AdvanceSeconds(0.5);
  board->SaveProgress();
  EXPECT_EQ(engine::Prefs::Store().GetString("game_saved_data_7"), saved) << "a second round keeps it";
  EXPECT_TRUE(problems.empty());
}

TEST_F(BoardTest, MismatchedSavedBoardsAreDiscarded) {
  ASSERT_TRUE(Open("CASA"));
  Type("CA");
  rt.AdvanceSeconds(0.5);
  board->SaveProgress();
  auto good = nlohmann::json::parse(engine::Prefs::Store().GetString("game_saved_data_7"));

  auto elevenTiles = good;
  // Each variant changes one thing in a valid save. Here the last of the twelve tiles goes, while
  // the slots stay as they were.
  elevenTiles["letters"].erase(11);
  auto moreSlots = good;
  moreSlots["solutionLetters"].push_back(good["solutionLetters"][3]);
  auto badIndex = good;
  // One past the last tile, whose index is 11.
  badIndex["solutionLetters"][0]["index"] = 12;
  auto foreignLetters = good;
  for (auto& t : foreignLetters["letters"]) t["letter"] = "X";
  auto slotLetterNotItsTile = good;
  slotLetterNotItsTile["solutionLetters"][0]["letter"] = "Q";
  // Out of the pool but in no slot: the S is gone and only a paid hint could finish the word.
  auto lostLetter = good;
  // Only C and A were typed, so the S is still in the pool. State 0 marks its tile as taken while
  // no slot holds the letter; each S tile is changed, so a filler S cannot stand in for it.
  for (auto& t : lostLetter["letters"])
    if (t["letter"] == "S") t["state"] = 0;
  // Valid JSON numbers far beyond any integer type. Converting such a double to an integer is
  // undefined in C++, so the range has to be checked before the conversion.
  auto hugeState = good, hugeIndex = good;
  hugeState["letters"][0]["state"] = 1e300;
  hugeIndex["solutionLetters"][0]["index"] = -1e300;

  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"11 tiles", elevenTiles.dump()},
               {"5 slots", moreSlots.dump()},
               {"index 12", badIndex.dump()},
               {"not the pool's letters", foreignLetters.dump()},
               {"slot not its tile", slotLetterNotItsTile.dump()},
               {"a letter held by no tile and no slot", lostLetter.dump()},
               {"state 1e300", hugeState.dump()},
               {"index -1e300", hugeIndex.dump()},
               {"malformed", "{\"letters\": ["}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    problems.clear();
    // Stored before Open, which looks for a saved board under the level's id, 7 by default. A
    // discarded save must still give a playable board: empty slots, a full pool and the answer's
    // letters in it.
    engine::Prefs::Store().SetString("game_saved_data_7", c.text);
    ASSERT_TRUE(Open("CASA"));
    EXPECT_FALSE(board->currSavedData);
    EXPECT_EQ(Answer(), "    ");
    for (auto* t : board->letterDesps) EXPECT_TRUE(t->filled);
    EXPECT_TRUE(Contains(PoolLetters(board), "CASA"));
    // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.back().find("discarded"), std::string::npos) << problems.back();
  }
}

TEST_F(BoardTest, UnplayableSolutionsAreRefused) {
  // Thirteen letters are one more than the pool has tiles, and an empty word would leave no slot
  // to fill.
  for (std::string word : {"ABCDEFGHIJKLM", ""}) {
    SCOPED_TRACE(word);
    problems.clear();
    EXPECT_FALSE(Open(word));
    EXPECT_FALSE(board->GetNode()->ActiveSelf());
    EXPECT_TRUE(board->solutions.empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("refused"), std::string::npos);
  }
}

TEST_F(BoardTest, TapsThroughTheLayoutReachTheHandlers) {
  ASSERT_TRUE(Open("SOL"));
  // Goes through the input system instead of calling the handler, so a node that is covered or
  // misplaced would fail. No level is chosen here, so finding S in tile 0 rests on the first
  // level's rule that this tile holds the answer's first letter.
  ASSERT_TRUE(rt.GetInput().TapNode(board->letterDesps[0]->GetNode()));
  rt.AdvanceSeconds(0.2);
  EXPECT_EQ(Answer(), "S  ");
  ASSERT_TRUE(rt.GetInput().TapNode(board->solutions[0]->GetNode()));
  rt.AdvanceSeconds(0.2);
  EXPECT_EQ(Answer(), "   ");
}

TEST_F(BoardTest, LongWordsShrinkTheAnswerRowToFitTheScreen) {
  for (std::string word : {"GATO", "ABCDEFGH", "ABCDEFGHIJKL"}) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(Open(word));
    float screen = float(rt.Screen().width);
    auto first = board->solutions.front()->GetNode(), last = board->solutions.back()->GetNode();
    // Half a slot's width in screen units, including the shrinking of the row, so the outer edges
    // of the first and last slots are tested and not just their centres.
    float half = first->RectSize().x * 0.5f * first->LossyScale().x;
    EXPECT_GE(first->Position().x - half, 0);
    EXPECT_LE(last->Position().x + half, screen);
    float scale = board->SolutionParent->LocalScale().x;
    EXPECT_FLOAT_EQ(board->solutionsBg->GetNode()->LocalScale().x, scale);
    // The plate hangs 50 units below the row, and that distance shrinks with it: at a scale of 0.5
    // it would be 25.
    EXPECT_NEAR(board->solutionsBg->GetNode()->LocalPosition().y, board->SolutionParent->LocalPosition().y - 50 * scale,
                1e-3);
    if (word.size() <= 8) {
      EXPECT_FLOAT_EQ(scale, 1);
    }
  }
}

TEST_F(BoardTest, TheHeaderComesWithTheBoardAndTheHardBannerOnceItHasOpened) {
  game::ApplicationModel::CurrMainLevelId(5);
  auto* tips = game::TipsManager::Instance();
  ASSERT_NE(tips, nullptr);
  // Called directly because Open would advance a full second, and the state before the board has
  // opened could no longer be seen.
  ASSERT_TRUE(board->InitGame(GameType::Main, {"7", "SOL", "hard", ""}, {}));
  EXPECT_TRUE(Find("Canvas/play header")->ActiveSelf());
  for (auto* g : game::PlayPage::Instance()->headers) EXPECT_FLOAT_EQ(g->Alpha(), 1);
  EXPECT_TRUE(tips->notificationQueue.empty() && !Find("Canvas/notification/hard")->ActiveInHierarchy());
  rt.AdvanceSeconds(1.2);
  EXPECT_TRUE(Find("Canvas/notification/hard")->ActiveInHierarchy()) << "announced once the board has opened";
}

TEST_F(BoardTest, ABoardReleasedWhileOpeningNeverWinsNorShowsItsHeader) {
  game::ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(board->InitGame(GameType::Main, {"7", "SOL", "", ""}, {}));
  // Still within the opening animation. The two seconds after the release give anything the
  // opening had scheduled time to run, and none of it may complete the level or bring the header
  // back.
  rt.AdvanceSeconds(0.3);
  manager->ReleaseGame();
  rt.AdvanceSeconds(2);
  EXPECT_EQ(Completions(), 0);
  EXPECT_FALSE(Find("Canvas/play header")->ActiveSelf());
}

namespace {

// An upright rectangle in screen units, with y growing upwards.
struct Box {
  float left, bottom, right, top;
  // Strict comparisons, so boxes that only touch do not overlap: one from 0 to 10 and another from
  // 10 to 20 lie apart.
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
  // Allows half a unit on each side for rounding, so an edge at 0.4 still covers one at 0.
  bool Covers(const Box& o) const {
    return left <= o.left + 0.5f && right >= o.right - 0.5f && bottom <= o.bottom + 0.5f && top >= o.top - 0.5f;
  }
};

// The node's rectangle on screen, inset by the clear margins of its picture (left, bottom,
// right, top, in the node's own units).
Box OnScreen(const engine::Node* node, engine::Vec2 insetMin = {}, engine::Vec2 insetMax = {}) {
  // The insets are taken off before the transform, so they scale with the node: 80 units on a node
  // drawn at half size remove 40 on screen.
  engine::Vec2 min = node->RectMin() + insetMin, max = node->RectMin() + node->RectSize() - insetMax;
  engine::Affine world = node->LocalToWorld();
  engine::Vec2 a = world.Apply(min), b = world.Apply(max);
  // Sorting the corners keeps left below right even if a scale is negative. Only two opposite
  // corners are transformed, so the result is the true rectangle only for nodes that are not
  // rotated.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// Pieces that lay over each other on a 1080 x 1920 screen: the plate under the pictures, the
// hint's price on the bomb, the pictures beside a zoomed one, the tutorial's message on the
// pictures. The tightest screen is 1920 units tall; taller ones only spread the board.
TEST_F(BoardTest, BoardPiecesLieApartOnShortAndTallScreens) {
  game::ApplicationModel::CurrMainLevelId(5);
  // With no hints left the button shows its price, the widest state it has to fit beside the bomb.
  game::ApplicationModel::HintCnt(0);
  game::ApplicationModel::DeleteCnt(0);
  for (int height : {1920, 2340}) {
    SCOPED_TRACE(height);
    rt.SetScreen({1080, height});
    // The fixture fitted the board to the earlier screen, so it is fitted again before any
    // position is read.
    board->AjustLevel();
    for (std::string word : {"SOL", "ABCDEFGHIJKL"}) {
      SCOPED_TRACE(word);
      ASSERT_TRUE(Open(word));
      std::vector<Box> pictures;
      // Measured while no picture is zoomed; the tutorial checks further down use these resting
      // places.
      for (size_t i = 0; i < board->_4Pics->ChildCount(); ++i) pictures.push_back(OnScreen(board->_4Pics->Child(i)));
      // The plate's picture is clear 80 at the sides, 56 below and 76 above.
      Box plate = OnScreen(board->solutionsBg->GetNode(), {80, 56}, {80, 76});
      Box row = OnScreen(board->solutions.front()->GetNode());
      for (auto& picture : pictures) EXPECT_LT(plate.top + 8, picture.bottom) << "a gap between plate and pictures";
      EXPECT_GT(plate.top, row.top) << "the plate frames the slots";
      EXPECT_LT(plate.bottom, row.bottom);

      engine::Node* hint = board->hintBtn;
      ASSERT_TRUE(hint->Find("price")->ActiveSelf());
      EXPECT_FALSE(OnScreen(hint->Find("price")).Overlaps(OnScreen(board->deleteBtn))) << "the 80 pill and the bomb";

      for (size_t zoomed = 0; zoomed < board->_4Pics->ChildCount(); ++zoomed) {
        auto* picture = board->_4Pics->Child(zoomed)->GetComponent<game::PictureController>();
        picture->OnPictureClick();
        rt.AdvanceSeconds(0.3);
        Box big = OnScreen(picture->GetNode());
        for (size_t i = 0; i < board->_4Pics->ChildCount(); ++i)
          EXPECT_TRUE(big.Covers(OnScreen(board->_4Pics->Child(i)))) << "picture " << zoomed << " over " << i;
        // The second click puts the picture back, so the next one is zoomed from the resting
        // layout and the boxes measured earlier hold again.
        picture->OnPictureClick();
        rt.AdvanceSeconds(0.3);
      }

      board->tutor1();
      Box panel = OnScreen(board->tutor->Find("tutor 1"));
      for (auto& picture : pictures) EXPECT_FALSE(panel.Overlaps(picture));
      EXPECT_FALSE(panel.Overlaps(plate));
      for (auto* tile : board->letterDesps) EXPECT_FALSE(panel.Overlaps(OnScreen(tile->GetNode())));
      EXPECT_FALSE(panel.Overlaps(OnScreen(board->hintBtn)));
      EXPECT_FALSE(panel.Overlaps(OnScreen(board->deleteBtn)));
      EXPECT_GE(panel.bottom, 0) << "on screen";
      board->release();
    }
  }
}

// On a screen wider than tall the pictures take the left half and the answer row, the tiles and
// their props the right one; both grow past the portrait fit and stay on screen.
TEST_F(BoardTest, LandscapeScreensLayThePicturesBesideTheTiles) {
  game::ApplicationModel::CurrMainLevelId(5);
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    rt.SetScreen({size.w, size.h});
    // One frame after the resize must be enough for the board to change its layout by itself;
    // AjustLevel is not called here.
    rt.Frame();
    for (std::string word : {"SOL", "ABCDEFGHIJKL"}) {
      SCOPED_TRACE(word);
      ASSERT_TRUE(Open(word));
      Box screen{0, 0, float(size.w), float(size.h)};
      float picturesRight = 0;
      for (size_t i = 0; i < board->_4Pics->ChildCount(); ++i) {
        Box picture = OnScreen(board->_4Pics->Child(i));
        EXPECT_TRUE(screen.Covers(picture)) << "picture " << i;
        // On the 1280 x 720 screen each picture has to be wider than 216.
        EXPECT_GT(picture.right - picture.left, size.h * 0.3f) << "grown to the height";
        // Keeps the rightmost edge of the pictures, which every piece of the other column must
        // start beyond.
        picturesRight = std::max(picturesRight, picture.right);
      }
      std::vector<Box> column = {OnScreen(board->solutionsBg->GetNode(), {80, 56}, {80, 76}), OnScreen(board->hintBtn),
                                 OnScreen(board->deleteBtn), OnScreen(board->askFriendBtn)};
      for (auto* slot : board->solutions) column.push_back(OnScreen(slot->GetNode()));
      for (auto* tile : board->letterDesps) column.push_back(OnScreen(tile->GetNode()));
      for (const Box& piece : column) {
        EXPECT_TRUE(screen.Covers(piece));
        EXPECT_GT(piece.left, picturesRight) << "beside the pictures";
      }
      board->tutor4();
      Box panel = OnScreen(board->tutor->Find("tutor 4"));
      EXPECT_TRUE(screen.Covers(panel));
      for (auto* tile : board->letterDesps) EXPECT_FALSE(panel.Overlaps(OnScreen(tile->GetNode())));
      EXPECT_FALSE(panel.Overlaps(OnScreen(board->askFriendBtn)));
      board->release();
    }
  }
  // Turning back to portrait must undo the landscape layout completely, leaving neither the
  // enlarged tiles nor the sideways shift of the pictures.
  rt.SetScreen({1080, 1920});
  rt.Frame();
  ASSERT_TRUE(Open("SOL"));
  EXPECT_FLOAT_EQ(board->LettersParent->LocalScale().x, 1) << "back to one column";
  EXPECT_FLOAT_EQ(board->_4Pics->AnchoredPosition().x, 0);
}
