/*
 * Runs a preference store on a disk that can be switched to full and watches, through a recording
 * alert, when a refused save is reported and when it is tried again. At the end the store is
 * reopened from its file, which shows what really reached the disk.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/FaultyDisk.h"
#include "engine/platform/Alert.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/services/SaveWatch.h"

namespace fs = std::filesystem;

TEST(SaveWatch, TheDiskRefusingAChangeIsToldOnceThenRetriedUntilItTakesEverything) {
  std::string pattern = (fs::temp_directory_path() / "lumo-savewatch-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  FaultyDisk disk;
  auto alert = std::make_unique<engine::RecordingAlert>();
  // Taken before the move hands the alert to Services, so the test can still read it.
  auto* alerts = alert.get();
  engine::Services::SetAlert(std::move(alert));
  engine::Prefs::Install(engine::PreferenceStore::Open(folder / "prefs.db"));
  {
    engine::Runtime rt;
    rt.CreateRoot("save watch")->AddComponent<game::SaveWatch>();
    auto& store = engine::Prefs::Store();
    store.SetInt("coins", 200);
    rt.AdvanceSeconds(1);
    EXPECT_TRUE(alerts->Shown().empty());

    disk.full = true;
    EXPECT_FALSE(store.SetInt("coins", 120));
    rt.Frame();
    ASSERT_EQ(alerts->Shown().size(), 1u);
    EXPECT_EQ(alerts->Shown()[0].title, game::SaveWatch::kTitle);
    store.SetInt("hints", 3);
    rt.AdvanceSeconds(12);
    EXPECT_EQ(alerts->Shown().size(), 1u) << "once for a run of failures";

    disk.full = false;
    // Half a second past the retry interval, with no SetInt in between to cause the write.
    rt.AdvanceSeconds(game::SaveWatch::kRetrySeconds + 0.5);
    EXPECT_FALSE(store.Unsaved()) << "retried without another change";
    disk.full = true;
    store.SetInt("coins", 60);
    rt.Frame();
    EXPECT_EQ(alerts->Shown().size(), 2u) << "a new failure is told again";
    disk.full = false;
  }
  engine::Prefs::Install(nullptr);
  auto reopened = engine::PreferenceStore::Open(folder / "prefs.db");
  // 120 and not 60: no frame ran between the disk having room again and the runtime ending, so the
  // last change was not retried.
  EXPECT_EQ(reopened->GetInt("coins"), 120);
  EXPECT_EQ(reopened->GetInt("hints"), 3);
  reopened.reset();
  engine::Services::SetAlert(nullptr);
  fs::remove_all(folder);
}
