/*
 * Ties a tween to an image's fill through a getter and a setter.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace engine {

Tween DOFillAmount(Image* image, float to, float duration) {
  if (!image) {
    Log::Warning("tween: DOFillAmount has no image; it only waits");
    return Wait(duration);
  }
  // A weak token, so the closures touch the raw pointer only while the image lives.
  std::weak_ptr<const void> life = image->Life();
  auto get = [image, life] { return life.expired() ? 0.f : image->FillAmount(); };
  auto set = [image, life](float v) {
    if (!life.expired()) image->FillAmount(v);
  };
  return To(get, set, to, duration).SetTarget(image);
}

}  // namespace engine
