#pragma once

#include <cstdint>
#include <string>

namespace game {

// What each product of the store gives once it is bought: coins (through the coin flight, with
// the analytics origin given), hints, deletes, and the product's own marks.
class ProductGrants {
 public:
  // The first purchase of a coin pack gives twice its coins.
  static int32_t CoinsFor(const std::string& productName);
  // The product's name as the player reads it ("240 monedas"); an unknown one keeps its own.
  static std::string DisplayName(const std::string& productName);
  // What a purchase of the product is about to give, as the player reads it ("Has conseguido
  // 480 monedas."). Read before the grant: a coin pack's first purchase is told at its double.
  static std::string Summary(const std::string& productName);
  // False for a name the catalogue does not have: nothing is granted.
  static bool Grant(const std::string& productName, const std::string& coinOrigin = "purchase");
};

}  // namespace game
