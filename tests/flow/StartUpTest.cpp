/*
 * Covers two things that happen as the game starts: the count of days on which the player logged
 * in, and the progress bar of the first scene. The day test moves the wall clock by hand and
 * listens for task changes; the bar test builds its own runtime without the fixture, since it must
 * begin in another scene.
 */
#include "FlowFixture.h"
#include "engine/ui/Image.h"
#include "game/content/LoadingManager.h"
#include "game/core/MessageCenter.h"

TEST_F(FlowTest, LoginDaysCountOncePerLocalDateEvenAcrossMidnight) {
  std::vector<std::array<int, 3>> tasks;
  game::MessageCenter::OnTaskChanged.Assign([&](game::TaskType type, int32_t id, int32_t change) {
    tasks.push_back({int(type), id, change});
  });
  auto& store = engine::Prefs::Store();
  int before = store.GetInt("log_in_days_record", 0);
  EXPECT_EQ(before, 1) << "the start-up counted the day it started on";
  rt.clock.SetLocalOffsetSeconds(3600);
  // The instant is 22:13:20 UTC, and the offset of one hour makes it 23:13:20 local.
  rt.clock.SetUtcNowMicros(int64_t(1'700'000'000) * engine::Clock::kMicros);  // 2023-11-14 23:13 local
  // Just over the 2 s between checks, so that one is sure to run.
  rt.AdvanceSeconds(2.1);
  EXPECT_EQ(store.GetInt("log_in_days_record", 0), 2);
  EXPECT_TRUE(store.HasKey("today_login_2023_11_14"));
  EXPECT_EQ(tasks, (std::vector<std::array<int, 3>>{{1, 1, 1}, {0, 1, 1}}));
  rt.AdvanceSeconds(6);
  EXPECT_EQ(tasks.size(), 2u) << "checks every 2 s report nothing more";

  // Local time becomes 00:13:20 on the 15th while UTC is still on the 14th, so this counts only if
  // the local date decides.
  rt.clock.AdvanceWall(int64_t(3600) * engine::Clock::kMicros);  // past local midnight
  rt.AdvanceSeconds(2.1);
  EXPECT_EQ(store.GetInt("log_in_days_record", 0), 3);
  EXPECT_TRUE(store.HasKey("today_login_2023_11_15"));
  EXPECT_EQ(tasks.size(), 4u);
  EXPECT_TRUE(store.HasKey("player_first_open_event"));
  // The handler refers to the local vector, so it must be removed before the test returns.
  game::MessageCenter::OnTaskChanged.Assign(nullptr);
}

TEST(LoadingSceneTest, BarCreepsToAQuarterThenFollowsTheHomeSceneLoad) {
  engine::RegisterEngineComponents();
  game::RegisterComponents();
  engine::Prefs::Install(engine::PreferenceStore::InMemory());
  engine::Runtime rt;
  ASSERT_TRUE(rt.Scenes().LoadScene("first"));
  rt.Frame();
  auto* bar = rt.World().Find("Canvas/bar/fill")->GetComponent<engine::Image>();
  float last = bar->FillAmount();  // the first step came with the scene's first frame
  int frames = 0;
  while (bar->FillAmount() < 0.25f && frames < 200) {
    rt.Frame();
    float step = bar->FillAmount() - last;
    // The step that reaches a quarter is left out, as it is cut off at 0.25 and may be shorter.
    if (bar->FillAmount() < 0.25f) {
      EXPECT_TRUE(step >= 0.005f - 1e-6f && step <= 0.007f + 1e-6f) << step;
    }
    last = bar->FillAmount();
    ++frames;
  }
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.25f);
  // Steps of at most 0.007 need 36 to cover 0.25, so this lower bound leaves some room.
  EXPECT_GE(frames, 25);
  rt.Frame();
  rt.Frame();
  EXPECT_GE(bar->FillAmount(), 0.75f);
  for (int i = 0; i < 10 && rt.Scenes().ActiveScene() != "main"; ++i) rt.Frame();
  EXPECT_EQ(rt.Scenes().ActiveScene(), "main");
}
