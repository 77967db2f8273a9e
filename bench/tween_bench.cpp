#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// One frame of tweens with 1,000 running: moves, scales, fades, blendable moves and a few
// sequences, on nodes three levels deep as on a real screen. Endless yoyo loops keep every
// tween running however many frames are measured.
void BM_TweenFrame(benchmark::State& state) {
  Runtime rt;
  Node* canvas = rt.CreateRoot("canvas");
  std::vector<Node*> nodes;
  for (int g = 0; g < 25; ++g) {
    Node* group = canvas->AddChild("group");
    for (int i = 0; i < 10; ++i) nodes.push_back(group->AddChild("item"));
  }
  int tweens = 0;
  auto loop = [&tweens](Tween t, float seconds) {
    t.SetLoops(-1, LoopType::Yoyo).SetDelay(seconds * 0.1f);
    ++tweens;
  };
  int callbacks = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    auto* graphic = n->AddComponent<Graphic>();
    float seconds = 0.5f + 0.01f * float(i);
    loop(i % 2 ? DOLocalMove(n, {100, 50}, seconds) : DOAnchorPos(n, {-80, 20}, seconds), seconds);
    loop(DOScale(n, 1.2f, seconds).SetEase(Ease::OutBack), seconds);
    loop(DOFade(graphic, 0.2f, seconds).SetEase(Ease::InOutSine), seconds);
    if (i % 5 == 4) {
      Sequence s = NewSequence();
      s.Append(DORotate(n, 30, seconds)).Join(DOLocalMoveY(n, 40, seconds)).AppendCallback([&callbacks] {
        ++callbacks;
      });
      loop(s, seconds);
    } else {
      loop(DOBlendableLocalMoveBy(n, {0, 20}, seconds).SetEase(Ease::InOutSine), seconds);
    }
  }
  for (int i = 0; i < 60; ++i) rt.Tweens().Update(Runtime::kFrameMicros);  // every delay over
  for (auto _ : state) rt.Tweens().Update(Runtime::kFrameMicros);
  state.counters["tweens"] = double(rt.Tweens().ActiveCount());
  benchmark::DoNotOptimize(callbacks);
  if (tweens != rt.Tweens().ActiveCount()) state.SkipWithError("tweens ended early");
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
