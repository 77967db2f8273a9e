#pragma once

#include <string>

namespace game {

// A short message near the bottom of the screen, above every pop-up, for a moment: what a tap did
// when the screen itself shows nothing (a share saved on a desktop, a video not ready yet).
class Toast {
 public:
  static constexpr float kShownSeconds = 2.2f;
  static constexpr float kFadeIn = 0.15f, kFadeOut = 0.3f;
  // A newer message replaces the one on screen.
  static void Show(const std::string& text);
  // The message on screen, empty when none is.
  static std::string Shown();
};

}  // namespace game
