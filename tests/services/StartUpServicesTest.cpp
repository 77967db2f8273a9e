/*
 * Launches the headless game's home scene, several times in some tests, and checks what start-up
 * leaves behind: live singletons on their scene nodes, the launch count, a restored ad removal and
 * the A/B variant. Launch replaces the runtime but leaves the installed preference store alone, so
 * stored values pass from one launch to the next. A test that needs a new installation puts in an
 * empty store before launching.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Settings.h"
#include "engine/platform/Purchasing.h"
#include "engine/platform/SandboxStore.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/core/GameConstant.h"
#include "game/economy/VESKIAPManager.h"
#include "game/services/ABTestUtils.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

using game::ABTestUtils;

namespace {

// One installation: a preference store that lasts across launches, each launch a new runtime that
// loads the home scene and runs its first frame.
class StartUpServicesTest : public ::testing::Test {
 protected:
  StartUpServicesTest() {
    StartHeadlessGame();
    analytics = RecordAnalytics();
  }
  // The runtime goes first, so the scene's components are gone before the purchasing service and
  // the settings are cleared.
  ~StartUpServicesTest() override {
    runtime.reset();
    engine::Purchasing::Install(nullptr);
    engine::Settings::Current().LoadJson(nlohmann::json::object());
  }

  // The old runtime is destroyed before the next is built, so two never exist at once. The seed
  // must be set before the scene loads, as start-up may draw random numbers. A failed ASSERT here
  // returns from Launch alone; the calling test goes on.
  void Launch(uint32_t seed = 1) {
    runtime.reset();
    runtime.emplace();
    runtime->random.Seed(seed);
    ASSERT_TRUE(runtime->Scenes().LoadScene("main"));
    runtime->Frame();
  }
  engine::PreferenceStore& Store() { return engine::Prefs::Store(); }

  // Optional, so that each launch can end one runtime and build another in the same place.
  std::optional<engine::Runtime> runtime;
  engine::RecordingAnalytics* analytics = nullptr;
};

}  // namespace

TEST_F(StartUpServicesTest, TheFacadesAndThePurchaseGlueLiveOnTheirSceneNodesFromTheFirstFrame) {
  Launch();
  EXPECT_TRUE(game::StatisticsController::IsAwakened());
  EXPECT_TRUE(game::VESKIAPManager::IsAwakened());
  EXPECT_TRUE(game::VESKADManager::IsStarted());
  EXPECT_EQ(game::StatisticsController::Instance()->GetNode(), runtime->Find("analytics"));
  EXPECT_EQ(game::VESKIAPManager::Instance()->GetNode(), runtime->Find("store"));
  EXPECT_EQ(game::VESKADManager::Instance()->GetNode(), runtime->Find("ads"));
  EXPECT_EQ(game::VESKADManager::Instance()->interAdProtectTime, 30) << "the scene's own facade, not a stand-in";
}

TEST_F(StartUpServicesTest, EveryLaunchIsCountedEvenOneThatLogsNothing) {
  std::vector<std::vector<std::string>> logged;
  for (int launch = 1; launch <= 3; ++launch) {
    Launch();
    EXPECT_EQ(Store().GetInt(game::GameConstant::UacOpenTimes), launch);
    logged.emplace_back();
    // Taking the events empties the record, so each list holds what its own launch logged. The
    // first list is collected but not compared.
    for (auto& event : analytics->TakeEvents()) logged.back().push_back(event.name);
  }
  EXPECT_EQ(logged[1], std::vector<std::string>{}) << "the second launch logs nothing of its own";
  EXPECT_EQ(logged[2], std::vector<std::string>{"open_time_three"});
}

TEST_F(StartUpServicesTest, AnAdRemovalTheStoreOwnsIsRestoredAtStartUp) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("lumo-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "store");
  // The stream is a temporary, closed and flushed at the end of this statement, so the file is
  // complete before the sandbox store is created.
  std::ofstream(folder / "store" / "owned.json") << R"({"owned":["RemoveAds"]})";
  engine::Purchasing::Install(
      std::make_unique<engine::SandboxStore>(folder, std::map<std::string, std::string>{{"RemoveAds", "$2.99"}},
                                             std::set<std::string>{game::GameConstant::RemoveAdsProduct}));
  // With the key absent beforehand, the 1 found after the launch must come from the purchase the
  // store owns.
  ASSERT_FALSE(Store().HasKey(game::GameConstant::AdRemoved));
  Launch();
  EXPECT_EQ(Store().GetInt(game::GameConstant::AdRemoved), 1);
  EXPECT_TRUE(game::VESKADManager::Instance()->AdRemoved());
  // The store is taken out before the folder it was given is deleted.
  engine::Purchasing::Install(nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(StartUpServicesTest, TheVariantIsDrawnOnceAndKept) {
  Launch(1);
  ASSERT_TRUE(Store().HasKey(game::GameConstant::VariantName));
  int first = Store().GetInt(game::GameConstant::VariantName);
  EXPECT_TRUE(first == 0 || first == 1);
  // Other seeds could draw the other variant, so an unchanged value shows that the stored one is
  // used instead of a new draw.
  for (uint32_t seed = 2; seed < 6; ++seed) {
    Launch(seed);
    EXPECT_EQ(Store().GetInt(game::GameConstant::VariantName), first);
    EXPECT_EQ(int(ABTestUtils::Instance()->variant()), first);
  }
}

TEST_F(StartUpServicesTest, NewInstallationsDrawBothAAndBButNeverC) {
  std::set<int> drawn;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    // An empty store makes the next launch draw again. The seeds are fixed, so the sixteen draws
    // come out the same on every run.
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    Launch(seed);
    drawn.insert(int(ABTestUtils::Instance()->variant()));
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST_F(StartUpServicesTest, AStoredVariantIsReadBackAndAnUnknownOneIsKeptButPlaysA) {
  Store().SetInt(game::GameConstant::VariantName, 2);
  Launch();
  EXPECT_EQ(ABTestUtils::Instance()->variant(), ABTestUtils::Variant::C);

  LogCapture log;
  // Written after the first launch, which had 2 stored. The capture already exists by then, so it
  // sees what the second launch logs about the unknown value.
  Store().SetInt(game::GameConstant::VariantName, 9);
  Launch();
  EXPECT_EQ(ABTestUtils::Instance()->variant(), ABTestUtils::Variant::A);
  EXPECT_EQ(Store().GetInt(game::GameConstant::VariantName), 9);
  EXPECT_TRUE(log.Has("A/B variant 9"));
}
