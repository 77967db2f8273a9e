/*
 * Turns a product name into what the player gets and into the Spanish text that tells it. Two
 * constant tables, coin packs and bundles, serve the texts and the grant alike. A pack also has a
 * stored mark: while it is unset CoinsFor doubles the coins, and Grant sets it after crediting
 * them. Coins go through the game manager when there is one; hints and deletes go straight to
 * ApplicationModel.
 */
#include "game/economy/ProductGrants.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/store/Prefs.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"

namespace game {
namespace {

// Rows are filled by position, hints before deletes; ShopPop's Offer has these two the other way
// round.
struct Bundle {
  const char* product;
  int32_t coins, hints, deletes;
  bool removesAds;
  const char* title;
};

// ShopPop repeats the figures of SpecialOffer4 and GreatDeal1 for display, so change them in both
// places.
constexpr std::array<Bundle, 9> kBundles = {{
    {GameConstant::RemoveAdsProduct, 0, 0, 0, true, "Sin anuncios"},
    {GameConstant::SpecialOffer1, 500, 0, 0, true, "Oferta sin anuncios"},
    {GameConstant::SpecialOffer2, 200, 4, 4, false, "Paquete de ayudas"},
    {GameConstant::SpecialOffer3, 2000, 4, 4, false, "Cofre de monedas"},
    {GameConstant::SpecialOffer4, 1500, 5, 5, false, "Oferta especial"},
    {GameConstant::GreatDeal1, 1000, 1, 1, false, "Gran oferta"},
    {GameConstant::MasterBundle1, 800, 2, 2, false, "Paquete maestro"},
    {GameConstant::SuperBundle1, 1600, 4, 4, false, "Súper paquete"},
    {GameConstant::MegaBundle1, 3800, 8, 8, false, "Mega paquete"},
}};

// coins is the single amount; purchasedKey names the stored mark that ends the doubling.
struct CoinPack {
  const char* product;
  int32_t coins;
  const char* purchasedKey;
};

constexpr std::array<CoinPack, 4> kCoinPacks = {{
    {GameConstant::Coins240, 240, GameConstant::Coin240Purchased},
    {GameConstant::Coins500, 500, GameConstant::Coin500Purchased},
    {GameConstant::Coins1200, 1200, GameConstant::Coin1200Purchased},
    {GameConstant::Coins2600, 2600, GameConstant::Coin2600Purchased},
}};

// The result points into a constant table, so it stays valid; null means that the name is not a
// coin pack.
const CoinPack* FindPack(const std::string& name) {
  for (const auto& pack : kCoinPacks)
    if (name == pack.product) return &pack;
  return nullptr;
}

const Bundle* FindBundle(const std::string& name) {
  for (const auto& bundle : kBundles)
    if (name == bundle.product) return &bundle;
  return nullptr;
}

// Without a game manager the coins still reach the balance, up to its ceiling, but the origin goes
// unused. Bundles with no coins stop at the first check.
void AddCoins(int32_t coins, const std::string& origin) {
  if (coins <= 0) return;
  if (auto* manager = GameManager::Instance())
    manager->AddCoins(coins, origin, nullptr, "head");
  else
    ApplicationModel::DiamondCnt(engine::SaturatingAdd(ApplicationModel::DiamondCnt(), coins));
}

std::string Count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ProductGrants::DisplayName(const std::string& productName) {
  if (const auto* pack = FindPack(productName)) return Count(pack->coins, "moneda", "monedas");
  if (const auto* bundle = FindBundle(productName)) return bundle->title;
  return productName;
}

std::string ProductGrants::Summary(const std::string& productName) {
  const auto* bundle = FindBundle(productName);
  if (!FindPack(productName) && !bundle) return "Tu compra se ha completado.";
  std::vector<std::string> gains;
  if (int32_t coins = CoinsFor(productName); coins > 0) gains.push_back(Count(coins, "moneda", "monedas"));
  if (bundle && bundle->hints > 0) gains.push_back(Count(bundle->hints, "pista", "pistas"));
  if (bundle && bundle->deletes > 0) gains.push_back(Count(bundle->deletes, "bomba", "bombas"));
  bool removesAds = bundle && bundle->removesAds;
  // Reached with neither coins, hints nor deletes to tell, which in the tables is only
  // RemoveAdsProduct.
  if (gains.empty()) return removesAds ? "Ya no verás anuncios." : "Tu compra se ha completado.";
  std::string list = gains.front();
  // The last item is joined with "y", the ones between with a comma: SpecialOffer2 gives "200
  // monedas, 4 pistas y 4 bombas".
  for (size_t i = 1; i < gains.size(); ++i) list += (i + 1 == gains.size() ? " y " : ", ") + gains[i];
  return "Has conseguido " + list + (removesAds ? " y ya no verás anuncios." : ".");
}

int32_t ProductGrants::CoinsFor(const std::string& productName) {
  if (const auto* pack = FindPack(productName))
    return engine::Prefs::Store().GetInt(pack->purchasedKey, 0) == 0 ? pack->coins * 2 : pack->coins;
  if (const auto* bundle = FindBundle(productName)) return bundle->coins;
  return 0;
}

bool ProductGrants::Grant(const std::string& productName, const std::string& coinOrigin) {
  auto& store = engine::Prefs::Store();
  // Everything a purchase gives, and the mark that it was given, is one change.
  auto granted = store.Together();
  if (const auto* pack = FindPack(productName)) {
    // CoinsFor has to read the mark before the next line sets it: the first Coins240 purchase
    // credits 480, and in the reverse order it would credit 240.
    AddCoins(CoinsFor(productName), coinOrigin);
    store.SetInt(pack->purchasedKey, 1);
    return true;
  }
  const auto* bundle = FindBundle(productName);
  if (!bundle) {
    engine::Log::Error("no grant for the unknown product \"" + productName + "\"");
    return false;
  }
  // This mark hides the great deal's row in ShopScreen and makes ShopPop turn to the special
  // offer.
  if (productName == GameConstant::GreatDeal1) store.SetInt(GameConstant::GreatDealPurchased, 1);
  AddCoins(bundle->coins, coinOrigin);
  auto addHints = [&] {
    if (bundle->hints) ApplicationModel::HintCnt(engine::SaturatingAdd(ApplicationModel::HintCnt(), bundle->hints));
  };
  auto addDeletes = [&] {
    if (bundle->deletes)
      ApplicationModel::DeleteCnt(engine::SaturatingAdd(ApplicationModel::DeleteCnt(), bundle->deletes));
  };
  // Each change is announced as it is stored; the mega bundle adds its deletes first.
  if (productName == GameConstant::MegaBundle1) {
    addDeletes();
    addHints();
  } else {
    addHints();
    addDeletes();
  }
  if (bundle->removesAds) {
    if (auto* ads = VESKADManager::Instance()) ads->RemoveAds();
  }
  return true;
}

}  // namespace game
