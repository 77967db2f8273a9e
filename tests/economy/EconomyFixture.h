#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Audio.h"
#include "engine/platform/Purchasing.h"
#include "engine/platform/SandboxStore.h"
#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/GameConstant.h"
#include "game/economy/VESKIAPManager.h"

// A headless world with an in-memory preference store, recorded sounds, a data folder of its own
// and the alerts shown. The purchasing service is installed by each test.
class EconomyTest : public ::testing::Test {
 protected:
  EconomyTest() {
    engine::RegisterEngineComponents();
    game::RegisterComponents();
    engine::Prefs::Install(nullptr);
    engine::Services::SetAudio(std::make_unique<engine::RecordingAudioMixer>());
    auto recorded = std::make_unique<engine::RecordingAlert>();
    // The service takes ownership below, so this plain pointer is good only until the destructor
    // replaces the alert.
    alerts = recorded.get();
    engine::Services::SetAlert(std::move(recorded));
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test names keep tests from sharing a folder. It is also emptied first, in case
    // an earlier run ended before its cleanup.
    dataDir = std::filesystem::temp_directory_path() /
              ("lumo-economy-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dataDir);
    NewRuntime();
  }
  ~EconomyTest() override {
    // The world goes first, while the services it may use are still installed.
    rt.reset();
    engine::Purchasing::Install(nullptr);
    engine::Services::SetAudio(nullptr);
    engine::Services::SetAlert(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  // A new application: its singletons start afresh.
  void NewRuntime() {
    rt.reset();
    rt.emplace();
    rt->SetResourceRoot(LUMO_RESOURCE_DIR);
  }
  engine::ScriptedPurchasing& InstallScripted() {
    auto store = std::make_unique<engine::ScriptedPurchasing>();
    auto& ref = *store;
    engine::Purchasing::Install(std::move(store));
    return ref;
  }
  engine::SandboxStore& InstallSandbox() {
    auto store = std::make_unique<engine::SandboxStore>(
        dataDir, std::map<std::string, std::string>{{"RemoveAds", "2,99 €"}, {"500 Coins", "1,99 €"}},
        std::set<std::string>{"RemoveAds"});
    auto& ref = *store;
    engine::Purchasing::Install(std::move(store));
    return ref;
  }
  static game::VESKIAPManager& Glue() { return *game::VESKIAPManager::Instance(); }
  static bool AdsRemoved() { return engine::Prefs::Store().GetInt(game::GameConstant::AdRemoved, 0) == 1; }

  // Records every result a purchase callback receives.
  struct Results {
    std::vector<std::pair<bool, std::string>> got;
    // The callback holds this object's address, so the Results must stay in place until the
    // purchase has been answered.
    game::VESKIAPManager::PurchaseCallback Callback() {
      return [this](bool ok, const std::string& name) { got.emplace_back(ok, name); };
    }
  };

  std::filesystem::path dataDir;
  std::optional<engine::Runtime> rt;
  engine::RecordingAlert* alerts = nullptr;
};
