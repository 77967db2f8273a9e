/*
 * Checks what opened packages cost in memory, in two ways: which of them hold decoded pictures,
 * and how many bytes stay open in total. Levels are entered one after another from the local
 * folder, and the records in ResourcesManager::loaded() are inspected after each has reached the
 * board.
 */
#include "FlowFixture.h"
#include "engine/ui/RawImage.h"
#include "game/content/LoadingManager.h"
#include "game/content/ResourcesManager.h"

using game::GameType;
using game::LoadedABAssets;
using game::ResourcesManager;

namespace {

// Returns null when the level is not open. The record belongs to the list and may be evicted by
// the next level entered, so the tests look it up again each time.
LoadedABAssets* Open(const std::string& levelId) {
  for (auto& record : ResourcesManager::loaded())
    if (record->levelId == levelId) return record.get();
  return nullptr;
}

}  // namespace

// Only the level on the board holds decoded pictures; the others keep their packages as they
// came, and are decoded again when entered.
TEST_F(FlowTest, OnlyTheLevelEnteredHoldsItsPicturesDecoded) {
  PutLocal("41", Zip(GoodEntries("GATO")));
  PutLocal("42", Zip(GoodEntries("PERRO")));
  manager->GotoLevel(GameType::Main, "41", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO"); }));
  ASSERT_TRUE(Open("41") && Open("41")->HoldsDecoded());
  EXPECT_GT(Open("41")->packageBytes, 0u);

  manager->GotoLevel(GameType::Main, "42", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("PERRO"); }));
  EXPECT_FALSE(Open("41")->HoldsDecoded()) << "its package stays open, compressed";
  EXPECT_TRUE(Open("42")->HoldsDecoded());

  manager->GotoLevel(GameType::Main, "41", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO") && game::LoadingManager::Instance()->CurtainState() == "up"; }));
  EXPECT_TRUE(Open("41")->HoldsDecoded()) << "decoded again on entry";
  auto* picture = Find("Canvas/board/pictures/picture1/image")->GetComponent<engine::RawImage>();
  ASSERT_TRUE(picture->Texture());
  // Four bytes for each pixel: a picture released or cut short would not have the full size.
  EXPECT_EQ(picture->Texture()->rgba.size(), size_t(picture->Texture()->width) * picture->Texture()->height * 4)
      << "the board shows whole pictures";
}

// However the levels are entered (the driver's goto-level, daily puzzles never solved), the open
// packages stay within their bound, the least recently used going first and the level entered
// last never.
TEST_F(FlowTest, OpenPackagesStayWithinTheirBoundLeastRecentlyUsedFirst) {
  std::string zip = Zip(GoodEntries("GATO"));
  // The packages are identical, so the bound holds exactly three of them.
  engine::Settings::Current().Override("content.cacheBytes", std::to_string(3 * zip.size()));
  for (int id = 41; id <= 46; ++id) PutLocal(std::to_string(id), zip);
  // Entering 41 again makes 42 the oldest. 44 then pushes out 42, and 45 pushes out 43, which
  // leaves 41, 44 and 45.
  for (int id : {41, 42, 43, 41, 44, 45}) {
    manager->GotoLevel(GameType::Main, std::to_string(id), nullptr);
    // The levels share one solution, so the id must be compared too, or the board of the previous
    // level would end the wait.
    ASSERT_TRUE(RunUntil([&] { return manager->currLevel.id == std::to_string(id) && BoardShows("GATO"); }));
    EXPECT_LE(ResourcesManager::OpenBytes(), 3 * zip.size());
  }
  std::vector<std::string> open;
  for (auto& record : ResourcesManager::loaded()) open.push_back(record->levelId);
  EXPECT_EQ(open, (std::vector<std::string>{"41", "44", "45"})) << "42 and 43 were used least recently";
  EXPECT_TRUE(log.Has("over the bound", engine::LogLevel::Info));

  // With no room at all the other packages go, but the level being entered is exempt.
  engine::Settings::Current().Override("content.cacheBytes", "0");
  manager->GotoLevel(GameType::Main, "46", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO") && manager->currLevel.id == "46"; }))
      << "a bound below one package still opens the level entered";
  ASSERT_EQ(ResourcesManager::loaded().size(), 1u);
  EXPECT_EQ(ResourcesManager::loaded()[0]->levelId, "46");
}
