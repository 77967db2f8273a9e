/*
 * Pays out an amount as a swarm of coins that bounce, fly to a target and each credit a share on
 * landing. All coins are built and placed first, then animated; each one's tweens chain from
 * bounce to flight to landing. A shared Flight record counts the landings and holds the callbacks,
 * so the last coin can settle the rest and trigger completion. Where no flight is possible, the
 * amount is paid at once through the same callbacks.
 */
#include "game/services/UIUtils.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/economy/FlyCoinEffectManager.h"

namespace game::VESK {
namespace {

// Half-widths of the starting area: a coin begins up to 200 units to either side and 50 above or
// below the middle.
constexpr float kSpreadX = 200, kSpreadY = 50;
constexpr int kCoinSortingOrder = 500;
constexpr float kStagger = 0.1f, kFadeSeconds = 0.1f;
constexpr float kSpinDegrees = 180, kSpinSeconds = 2;
// With an odd number of legs the bounce ends at its low point, 100 units below the start, and the
// flight leaves from there.
constexpr float kBounceDrop = 100, kBounceSeconds = 0.25f;
constexpr int kBounceLegs = 3;  // down, up, down
constexpr float kFlySeconds = 0.45f, kCompleteAfter = 0.3f;

// One flight, shared by its coins.
struct Flight {
  engine::Ref<engine::Node> target;
  int instanceCnt = 0, propertyAddCnt = 0, propertyPerStep = 0;
  int propertyAdded = 0, completeCnt = 0;
  std::function<void(int)> stepCallback;
  std::function<void()> completeCallback;
};

// Without coins to fly the amount is still paid, in one step, so no credit is ever lost.
void PayWithoutFlight(const std::string& why, const Flight& flight) {
  // Both callbacks run before FlyDiamond returns, unlike in a real flight, so callers must be
  // ready for them at once.
  engine::Log::Error("coin flight: " + why + "; " + std::to_string(flight.propertyAddCnt) +
                     " paid without the flight");
  if (flight.stepCallback) flight.stepCallback(flight.propertyAddCnt);
  if (flight.completeCallback) flight.completeCallback();
}

std::string BadTemplate(const std::string& diamondPrefab) {
  return "the coin template \"" + diamondPrefab + "\" must be a canvas object with a rectangular transform";
}

void Land(const std::shared_ptr<Flight>& flight, engine::Node* coin) {
  if (auto* effects = FlyCoinEffectManager::Instance()) effects->PlayEffect(coin->Position().xy());
  // The spin lasts 2 s, but the first coin lands after about 1.2 s (three legs of 0.25 and a
  // flight of 0.45), so tweens still running on the node are ended before it is destroyed.
  engine::Runtime::Get().Tweens().KillNode(coin);
  engine::Node::Destroy(coin);
  ++flight->completeCnt;
  // An amount of 10 over 3 coins pays 3, 3 and then 4; 2 over 5 coins pays 0 four times and then
  // 2. The sum is exact whatever order the coins land in.
  if (flight->completeCnt < flight->instanceCnt) {
    if (flight->stepCallback) flight->stepCallback(flight->propertyPerStep);
    flight->propertyAdded += flight->propertyPerStep;
    return;
  }
  // The last coin carries the remainder of the division.
  if (flight->stepCallback) flight->stepCallback(flight->propertyAddCnt - flight->propertyAdded);
  flight->propertyAdded = flight->propertyAddCnt;
  engine::Wait(kCompleteAfter).OnComplete([flight] {
    if (flight->completeCallback) flight->completeCallback();
  });
}

void FlyToTarget(const std::shared_ptr<Flight>& flight, engine::Node* coin) {
  engine::Node* target = flight->target.Get();
  // With the target gone the coin lands where it is, so its share is still paid and the landing
  // count still completes.
  if (!target) return Land(flight, coin);
  // The target's position is read once, as the flight starts; a target that moves later is not
  // followed.
  engine::DOAnchorPos(coin, target->AnchoredPosition(), kFlySeconds)
      .SetEase(engine::Ease::InSine)
      .OnComplete([flight, coin] { Land(flight, coin); });
}

// Placed around the middle of the target's canvas, then moved beside the target with its
// anchors, so that the target's anchored position is exactly where the coin ends.
void Place(engine::Node* coin, engine::Node* target) {
  auto& random = engine::Runtime::Get().random;
  coin->AnchoredPosition({random.Range(-kSpreadX, kSpreadX), random.Range(-kSpreadY, kSpreadY)});
  auto* layer = coin->AddComponent<engine::Canvas>();
  layer->OverrideSorting(true);
  layer->SortingOrder(kCoinSortingOrder);
  coin->SetParent(target->Parent(), true);
  // Changing the anchors would shift the coin on screen, so its world position is noted before and
  // restored after. Only with equal anchors and the same parent do the two anchored positions
  // compare.
  engine::Vec3 world = coin->Position();
  coin->AnchorMax(target->AnchorMax());
  coin->AnchorMin(target->AnchorMin());
  coin->Position(world);
  coin->LocalRotation(random.Range(0.f, 360.f));
}

void Animate(const std::shared_ptr<Flight>& flight, engine::Node* coin, int index) {
  if (auto* image = coin->GetComponentInChildren<engine::Image>(true)) {
    image->Alpha(0);
    engine::DOFade(image, 1, kFadeSeconds).SetDelay((index + 1) * kStagger);
  }
  engine::DOBlendableRotateBy(coin, kSpinDegrees, kSpinSeconds).SetEase(engine::Ease::Linear);
  engine::DOBlendableLocalMoveBy(coin, {0, -kBounceDrop, 0}, kBounceSeconds)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(kBounceLegs, engine::LoopType::Yoyo)
      .SetDelay(std::max(0.f, (index - 1) * kStagger))
      .OnComplete([flight, coin] { FlyToTarget(flight, coin); });
}

}  // namespace

void UIUtils::FlyDiamond(const std::string& diamondPrefab, engine::Node* target, int instanceCnt, int propertyAddCnt,
                         std::function<void(int)> stepCallback, std::function<void()> completeCallback) {
  // The tween callbacks share ownership of this record, which keeps the counts and callbacks alive
  // after this function returns.
  auto flight = std::make_shared<Flight>();
  flight->target = target;
  flight->instanceCnt = instanceCnt;
  flight->propertyAddCnt = propertyAddCnt;
  flight->propertyPerStep = instanceCnt > 0 ? propertyAddCnt / instanceCnt : 0;
  flight->stepCallback = std::move(stepCallback);
  flight->completeCallback = std::move(completeCallback);

  auto coinLayout = engine::Layouts::Read("prefabs/" + diamondPrefab + ".json");
  if (!coinLayout || !coinLayout->is_object()) return PayWithoutFlight(BadTemplate(diamondPrefab), *flight);
  if (instanceCnt <= 0) return;
  auto* canvas = target ? target->GetComponentInParent<engine::Canvas>() : nullptr;
  if (!canvas || !target->Parent()) return PayWithoutFlight("no target under a canvas", *flight);

  // No coin is animated until all are built. If one build fails, those already made are destroyed
  // and the whole amount is paid once, with no share credited before.
  std::vector<engine::Node*> coins;
  for (int i = 0; i < instanceCnt; ++i) {
    engine::Node* coin = engine::Layouts::Build(*coinLayout, canvas->GetNode());
    if (!coin) {
      for (auto* made : coins) engine::Node::Destroy(made);
      return PayWithoutFlight(BadTemplate(diamondPrefab), *flight);
    }
    Place(coin, target);
    coins.push_back(coin);
  }
  for (int i = 0; i < instanceCnt; ++i) Animate(flight, coins[i], i);
}

}  // namespace game::VESK
