/*
 * Stores coins in the balance at once while keeping them off the shown figure: Add raises left_,
 * the shared total_ and the balance alike, and Show or destruction lowers the first two.
 */
#include "game/economy/HeldCoins.h"

#include <algorithm>

#include "engine/core/Saturating.h"
#include "game/core/ApplicationModel.h"

namespace game {

std::shared_ptr<HeldCoins> HeldCoins::Credit(int32_t coins) {
  std::shared_ptr<HeldCoins> hold(new HeldCoins());
  hold->Add(coins);
  return hold;
}

int32_t HeldCoins::Shown() { return std::max(0, ApplicationModel::DiamondCnt() - total_); }

HeldCoins::~HeldCoins() { Show(left_); }

void HeldCoins::Add(int32_t coins) {
  if (coins <= 0) return;
  int32_t before = ApplicationModel::DiamondCnt();
  // With room for only 30 more, a credit of 50 holds 30, so the hold matches what was really
  // stored.
  int32_t added = engine::SaturatingAdd(before, coins) - before;
  // Held first: the counters hear of the new balance with these coins still off it.
  left_ += added;
  total_ += added;
  ApplicationModel::DiamondCnt(before + added);
}

void HeldCoins::Show(int32_t coins) {
  coins = std::clamp(coins, 0, left_);
  if (coins == 0) return;
  left_ -= coins;
  total_ -= coins;
  OnShownChange();
}

}  // namespace game
