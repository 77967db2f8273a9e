#pragma once

#include "engine/tween/TweenManager.h"

namespace engine {

class Image;

// Tweens the fill amount of an image; the image is the tween's target, and the tween goes
// quiet if the image is destroyed first.
Tween DOFillAmount(Image* image, float to, float duration);

}  // namespace engine
