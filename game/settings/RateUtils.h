#pragma once

#include "engine/platform/ReviewPrompt.h"

namespace game::VESK {

// Asks the platform's store review prompt for a rating at the moments the level-complete screen
// chooses, and acts on the answer: the store page, the feedback mail, or never again.
class RateUtils {
 public:
  RateUtils() = delete;

  // Asks only when the prompt's own limits allow it now.
  static void TryRateUS();
  static void RatingCallback(engine::ReviewAnswer action);
};

}  // namespace game::VESK
