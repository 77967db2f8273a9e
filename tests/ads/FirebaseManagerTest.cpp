/*
 * Checks that user properties set before a backend exists are held and then delivered in order,
 * and that the model's signal reaches the backend through the facade currently alive.
 */
#include <thread>

#include "StatisticsFixture.h"
#include "game/core/ApplicationModel.h"

using namespace engine;
using namespace game;

using FirebaseManagerTest = StatisticsFixture;

TEST_F(FirebaseManagerTest, PropertiesWaitForTheBackendAndArriveInOrder) {
  FirebaseManager::SetUserProperty("max_level", "3");
  std::thread other([] { FirebaseManager::SetUserProperty("Coin_Num", "200"); });
  // Joining here fixes the order of the three calls.
  other.join();
  FirebaseManager::SetUserProperty("max_level", "4");
  // Two keys but three entries: a repeated key is queued again, not merged.
  EXPECT_EQ(FirebaseManager::PendingCount(), 3u);
  EXPECT_TRUE(main->UserProperties().empty());

  Facade();
  EXPECT_EQ(FirebaseManager::PendingCount(), 0u);
  // "4" shows the order, as delivering "3" last would have overwritten it.
  EXPECT_EQ(main->UserProperties(), (std::map<std::string, std::string>{{"Coin_Num", "200"}, {"max_level", "4"}}));
  FirebaseManager::SetUserProperty("Coin_Num", "150");
  EXPECT_EQ(main->UserProperties().at("Coin_Num"), "150") << "straight through once ready";
}

TEST_F(FirebaseManagerTest, TheModelsUserPropertiesReachTheBackendWhileTheFacadeLives) {
  Facade();
  ApplicationModel::OnUserProperty("max_level", "12");
  EXPECT_EQ(main->UserProperties().at("max_level"), "12");

  Launch();  // the old facade went with its runtime
  EXPECT_EQ(ApplicationModel::OnUserProperty.Count(), 1u) << "one subscription, the new facade's";
  ApplicationModel::OnUserProperty("max_level", "13");
  EXPECT_EQ(main->UserProperties().at("max_level"), "13");
}
