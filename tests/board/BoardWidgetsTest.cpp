/*
 * Checks the small pieces of the board on their own: letter tiles, answer slots, pictures, the
 * UTF-8 splitter and the level record. The widget tests open a real level, call a widget's handler
 * and step time into the middle of an animation and past its end. The splitter and record tests
 * need no scene.
 */
#include "BoardFixture.h"
#include "game/core/Level.h"

using game::GameType;

TEST_F(BoardTest, TileShownAgainWithinItsHideEndsFullyVisible) {
  ASSERT_TRUE(Open("SOL"));
  game::LetterDesp* tile = board->letterDesps[0];
  // Hides the tile and shows it again 0.05 s later, while the hide is still running. A hide that
  // was not stopped would go on to switch the tile off after it was filled.
  tile->ClearLetter();
  rt.AdvanceSeconds(0.05);
  tile->Fille();
  rt.AdvanceSeconds(0.3);
  EXPECT_TRUE(tile->LetterBg->GetNode()->ActiveSelf());
  EXPECT_FLOAT_EQ(tile->LetterBg->GetNode()->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(tile->LetterBg->Alpha(), 1);
  EXPECT_EQ(tile->letterText->GetText(), tile->letter);
}

TEST_F(BoardTest, FixedSlotFlashesErrorAndReturnsToGold) {
  ASSERT_TRUE(Open("SOL"));
  game::SolutionController* slot = board->solutions[0];
  slot->fillLetter("S", true);
  rt.AdvanceSeconds(0.2);
  slot->OnError();
  // 0.16 s is inside the flash; the next 0.15 s brings it to 0.31 s, when the gold is back.
  rt.AdvanceSeconds(0.16);
  EXPECT_FALSE(Near(slot->textLoader->GetColor(), slot->fixedColor)) << "flashed red";
  rt.AdvanceSeconds(0.15);
  EXPECT_TRUE(Near(slot->textLoader->GetColor(), slot->fixedColor));
  // An empty slot's own letter is a space, so comparing letters alone would call this slot right.
  board->solutions[1]->SetData(" ");
  EXPECT_FALSE(board->solutions[1]->isFilledRight()) << "empty is never right, even for a space";
}

TEST_F(BoardTest, PictureZoomsInMainLevelsOnly) {
  ASSERT_TRUE(Open("SOL"));
  auto* picture = board->_4Pics->Child(0)->GetComponent<game::PictureController>();
  picture->SetImage(nullptr, GameType::Daily);
  Played();
  picture->OnPictureClick();
  EXPECT_TRUE(Played().empty());
  EXPECT_FALSE(picture->isScaled);

  picture->SetImage(nullptr, GameType::Main);
  picture->OnPictureClick();
  rt.AdvanceSeconds(0.05);
  picture->OnPictureClick();  // the first zoom jumps to its end, then shrinks
  EXPECT_FALSE(picture->isScaled);
  rt.AdvanceSeconds(0.1);
  // Partway through shrinking from 920 to 450, so the size lies strictly between the two.
  EXPECT_LT(picture->GetNode()->SizeDelta().x, 920);
  EXPECT_GT(picture->GetNode()->SizeDelta().x, 450);
  rt.AdvanceSeconds(0.2);
  EXPECT_FLOAT_EQ(picture->GetNode()->SizeDelta().x, 450);
  EXPECT_FLOAT_EQ(picture->image->GetNode()->SizeDelta().x, 410);
  EXPECT_EQ(picture->GetNode()->GetComponent<engine::Canvas>()->SortingOrder(), 101);
  EXPECT_EQ(Played(), (std::vector<std::string>{"click", "click"}));
}

TEST(Utf8LettersTest, SplitsIntoCharacters) {
  EXPECT_EQ(game::Utf8Letters::Split("PIÑA"), (std::vector<std::string>{"P", "I", "Ñ", "A"}));
  // 0xC3 starts a two-byte character whose second byte is missing; it is kept as a piece of its
  // own.
  EXPECT_EQ(game::Utf8Letters::Split("A\xC3"), (std::vector<std::string>{"A", "\xC3"})) << "cut-off byte";
  EXPECT_TRUE(game::Utf8Letters::IsOneLetter("Ñ"));
  // "NN" and "Ñ" are both two bytes long, so this tells counting characters from counting bytes.
  EXPECT_FALSE(game::Utf8Letters::IsOneLetter("NN"));
}

TEST(LevelTest, ReadsTheRecordAndRefusesMalformedText) {
  auto lv = game::Level::Parse(R"({"id":"3","solution":"PIÑA","difficulty":null,"imageid":"9"})");
  ASSERT_TRUE(lv);
  EXPECT_EQ(lv->solution, "PIÑA");
  EXPECT_EQ(lv->difficulty, "");
  // A solution that is a number refuses the whole record, whereas a null difficulty above simply
  // reads as empty.
  for (const char* bad : {"{", "[1]", R"({"solution": 5})"}) EXPECT_FALSE(game::Level::Parse(bad)) << bad;
}
