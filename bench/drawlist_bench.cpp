// Draw-list building for a screen of about 60 widgets (target: at most 100 µs) and a
// three-level path lookup among 10 siblings per level (target: at most 1 µs).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// A play-screen-like tree: six panels of five labelled buttons, 66 graphics in all.
void BuildScreen(Runtime& rt) {
  Node* ui = rt.CreateRoot("ui");
  ui->AddComponent<Canvas>();
  ui->AddComponent<GraphicRaycaster>();
  for (int p = 0; p < 6; ++p) {
    Node* panel = ui->AddChild("panel" + std::to_string(p));
    panel->AddComponent<Image>();
    panel->AnchoredPosition({0, -800.f + 300 * p});
    for (int b = 0; b < 5; ++b) {
      Node* button = panel->AddChild("button" + std::to_string(b));
      button->AddComponent<Image>();
      button->AddComponent<Button>();
      button->AnchoredPosition({-400.f + 200 * b, 0});
      button->AddChild("label")->AddComponent<Text>()->SetText("A");
    }
  }
}

void BM_DrawListBuild(benchmark::State& state) {
  Runtime rt;
  BuildScreen(rt);
  DrawList list;
  list.Build(rt.World());
  for (auto _ : state) {
    list.Build(rt.World());
    benchmark::DoNotOptimize(list.Items().data());
  }
  state.counters["items"] = double(list.Items().size());
}
BENCHMARK(BM_DrawListBuild)->Unit(benchmark::kMicrosecond);

void BM_FindThreeLevels(benchmark::State& state) {
  Runtime rt;
  Node* root = rt.CreateRoot("root");
  for (int a = 0; a < 10; ++a) {
    Node* n1 = root->AddChild("node " + std::to_string(a));
    for (int b = 0; b < 10; ++b) {
      Node* n2 = n1->AddChild("node " + std::to_string(b));
      for (int c = 0; c < 10; ++c) n2->AddChild("node " + std::to_string(c));
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(root->Find("node 9/node 9/node 9"));  // last sibling at each level
}
BENCHMARK(BM_FindThreeLevels)->Unit(benchmark::kNanosecond);

}  // namespace
