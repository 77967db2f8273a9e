#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"

namespace game {

// Coins already in the stored balance that the coin counters do not show yet: a reward is
// stored the moment it is earned, and its coin flight only counts up to what is stored. While a
// hold lives its coins are taken off every counter; Show lands a part of them, and whatever has
// not landed when the hold goes (a flight cut short) shows at once.
class HeldCoins {
 public:
  // Adds the coins to the stored balance (never past the largest balance) and holds them back.
  static std::shared_ptr<HeldCoins> Credit(int32_t coins);
  // The coins held back from the counters by every hold, and the balance the counters show.
  static int32_t Total() { return total_; }
  static int32_t Shown();
  // Held coins have landed: the shown balance has grown.
  static inline engine::Event<> OnShownChange;

  HeldCoins(const HeldCoins&) = delete;
  HeldCoins& operator=(const HeldCoins&) = delete;
  ~HeldCoins();

  // Stores more coins under this same hold.
  void Add(int32_t coins);
  // Lets a part of the held coins show (at most what is left).
  void Show(int32_t coins);
  int32_t Left() const { return left_; }

 private:
  HeldCoins() = default;
  static inline int32_t total_ = 0;
  int32_t left_ = 0;
};

}  // namespace game
