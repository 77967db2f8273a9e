/*
 * Plays the board from the keyboard. Typed text is turned into board letters and follows the same
 * path as a tap on a tile, and Backspace as a tap on the last removable slot, so sounds, overlays
 * and fixed letters apply to keys too. Each helper then waits 0.3 s for the move's check and
 * animations.
 */
#include "BoardFixture.h"

using game::ApplicationModel;

class KeyboardTest : public BoardTest {
 protected:
  void TypeKeys(const std::string& text) {
    rt.GetInput().TypeText(text);
    rt.AdvanceSeconds(0.3);
  }
  void Backspace() {
    rt.GetInput().PressKey(engine::Key::Backspace);
    rt.AdvanceSeconds(0.3);
  }
};

// Accents are dropped, except that Ñ is a letter of its own; whatever the board has no letter for
// becomes empty text.
TEST(BoardLetter, TypedCharactersBecomeBoardLetters) {
  struct Case {
    const char *typed, *letter;
  } cases[] = {{"a", "A"}, {"Z", "Z"}, {"ñ", "Ñ"}, {"Ñ", "Ñ"}, {"á", "A"},  {"Ü", "U"},
               {"1", ""},  {" ", ""},  {"¿", ""},  {"ß", ""},  {"\xC3", ""}};
  for (auto& c : cases) EXPECT_EQ(game::Utf8Letters::BoardLetter(c.typed), c.letter) << c.typed;
}

TEST_F(KeyboardTest, TypingPlacesLettersAndBackspaceTakesTheLastBack) {
  ApplicationModel::CurrMainLevelId(5);
  ApplicationModel::HintCnt(1);
  ASSERT_TRUE(Open("PIÑA"));
  TypeKeys("pí");
  EXPECT_EQ(Answer(), "PI  ");
  // The digit has no tile and is skipped without disturbing the letter before it.
  TypeKeys("ñ1");
  EXPECT_EQ(Answer(), "PIÑ ");
  Backspace();
  EXPECT_EQ(Answer(), "PI  ");
  auto played = Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "remove_letter"), played.end()) << "the tap's own handler";

  board->OnHintClick();
  rt.AdvanceSeconds(0.3);
  // More presses than there are removable letters: the extra ones must do nothing, and a hinted
  // letter must not block those before it.
  for (int i = 0; i < 4; ++i) Backspace();
  for (auto* slot : board->solutions) EXPECT_EQ(slot->filled, slot->isFixed) << "only hinted letters stay";
}

TEST_F(KeyboardTest, RepeatedLettersInOneEventTakeDifferentTiles) {
  ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("CASA"));
  // Both As arrive in one call, so the first must mark its tile as used at once or the second
  // would find the same tile.
  TypeKeys("casa");
  rt.AdvanceSeconds(1);
  EXPECT_TRUE(board->success);
}

TEST_F(KeyboardTest, KeysReachOnlyWhatATapWould) {
  ASSERT_TRUE(Open("SOL", game::GameType::Main, "1"));  // the first tutorial step lifts tile 0 only
  TypeKeys("o");
  EXPECT_EQ(Answer(), "   ") << "under the overlay";
  // On the first main level tile 0 holds the first letter of the answer, here the S.
  TypeKeys("s");
  EXPECT_EQ(Answer(), "S  ");

  ApplicationModel::CurrMainLevelId(5);
  ASSERT_TRUE(Open("SOL"));
  ApplicationModel::HintCnt(0);
  ApplicationModel::DiamondCnt(0);
  board->OnHintClick();  // no hint, no coins: the shop opens over the board
  rt.AdvanceSeconds(0.5);
  TypeKeys("sol");
  EXPECT_EQ(Answer(), "   ");
}
