/*
 * Shows one clue picture and zooms it in or out on a tap. SetImage puts the picture in its resting
 * state, and the button wired up in Awake leads to OnPictureClick, which animates the size through
 * setSize. Both stop a running zoom by zoomGroup_ before they set a new state, and isScaled
 * carries that state from one tap to the next.
 */
#include "game/board/PictureController.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

constexpr float kZoom = 0.2f;

}  // namespace

void PictureController::Awake() {
  // The object's address makes the group its own, so stopping this zoom leaves the other pictures'
  // zooms running.
  zoomGroup_ = engine::Log::Cat("picture.zoom.", this);
  if (auto* button = GetNode()->GetComponent<engine::Button>()) {
    button->SetListener([this] { OnPictureClick(); });
  }
}

void PictureController::setSize(int size) {
  auto s = static_cast<float>(size);
  GetNode()->SizeDelta({s, s});
  if (image) image->GetNode()->SizeDelta({s - kFrame, s - kFrame});
}

void PictureController::setOrder(int order) {
  if (auto* canvas = GetNode()->GetComponent<engine::Canvas>()) canvas->SortingOrder(order);
}

void PictureController::SetImage(engine::PicturePtr img, GameType type) {
  GetNode()->SetActive(true);
  gameType = type;
  isScaled = false;
  // Stopped before the size and order are reset, or a running zoom would write over them.
  engine::Runtime::Get().Tweens().Kill(zoomGroup_, true);
  if (image) image->Texture(std::move(img));
  setSize(kRestSize);
  setOrder(kRestOrder);
}

void PictureController::ReleaseImage() {
  if (image) image->Texture(nullptr);
}

void PictureController::OnPictureClick() {
  if (gameType == GameType::Daily) return;
  MusicController::PlayMusicByName("click", 1, 1);
  engine::Runtime::Get().Tweens().Kill(zoomGroup_, true);
  // Raised for both directions: a shrinking picture stays above its neighbours until the tween
  // completes and lowers it.
  setOrder(kZoomOrder);
  auto tween = engine::ToInt(isScaled ? kZoomSize : kRestSize, isScaled ? kRestSize : kZoomSize, kZoom,
                             [this](int s) { setSize(s); });
  tween.SetEase(engine::Ease::InSine).SetTarget(this).SetId(zoomGroup_);
  if (isScaled) tween.OnComplete([this] { setOrder(kRestOrder); });
  // Flipped at the tap, not at the tween's end, so a quick second tap already turns back.
  isScaled = !isScaled;
}

void PictureController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  image = ctx.Optional<engine::RawImage>(GetNode(), props, "image");
}

void PictureController::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["isScaled"] = isScaled;
}

}  // namespace game
