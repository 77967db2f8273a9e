/*
 * Fills the bar over some frames, then loads the home scene and drives the bar from its progress.
 * One routine, started in Start, does both parts in turn, giving up a frame after each update so
 * that the bar is drawn.
 */
#include "game/content/LoadingScene.h"

#include <algorithm>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace game {

void LoadingScene::Start() { StartRoutine(checkConfig()); }

void LoadingScene::set(float progress) {
  if (slider) slider->FillAmount(progress);
}

engine::Routine LoadingScene::checkConfig() {
  auto& runtime = engine::Runtime::Get();
  float bar = 0;
  set(bar);
  while (bar < kCreep) {
    // This draw only tests whether the quarter is within reach. With steps of 0.005 to 0.007 the
    // creep takes roughly 36 to 50 frames.
    float step = runtime.random.Range(kStepMin, kStepMax);
    if (bar + step >= kCreep)
      bar = kCreep;
    else
      bar += runtime.random.Range(kStepMin, kStepMax);
    // The second draw may pass the quarter; the bar never shows more than it.
    set(std::min(bar, kCreep));
    co_await engine::NextFrame{};
  }
  set(kCreep);
  auto load = runtime.Scenes().LoadSceneAsync(kHomeScene);
  if (!load) co_return;  // the scene manager said why
  // Activation is held back so that the home scene cannot take over before the bar is set full.
  load->AllowSceneActivation(false);
  while (!load->IsDone()) {
    float progress = load->Progress();
    set(std::min(1.f, kLoadOffset + std::clamp(progress, 0.f, 0.75f)));
    if (progress >= kActivateAt) {
      set(1);
      load->AllowSceneActivation(true);
    }
    co_await engine::NextFrame{};
  }
}

void LoadingScene::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  slider = ctx.Optional<engine::Image>(GetNode(), props, "slider");
}

}  // namespace game
