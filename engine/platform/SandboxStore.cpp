/*
 * Sells from a fixed price list and reports each outcome through the events of the base class.
 * Initialize must come first, since purchases and restores are refused until then. A purchase is
 * held as the single pending product until Answer settles it, called by the dialog or at once with
 * an answer stored beforehand. Ownership lives in memory and is written to the file whenever it
 * grows.
 */
#include "engine/platform/SandboxStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/EuroPrice.h"
#include "engine/platform/JsonStateFile.h"

namespace engine {

SandboxStore::SandboxStore(std::filesystem::path dataFolder, std::map<std::string, std::string> prices,
                           std::set<std::string> nonConsumables)
    : dataFolder_(std::move(dataFolder)), prices_(std::move(prices)), nonConsumables_(std::move(nonConsumables)) {}

std::map<std::string, std::string> SandboxStore::PricesFrom(const Settings& settings) {
  std::map<std::string, std::string> prices;
  const auto& store = settings.Values().value("store", nlohmann::json::object());
  // A "store" that is no object becomes a null value here, so the check below refuses both
  // malformed levels.
  const auto products = store.is_object() ? store.value("products", nlohmann::json::object()) : nlohmann::json();
  if (!products.is_object()) {
    Log::Error("store: the setting store.products is not an object; the catalogue is empty");
    return prices;
  }
  for (const auto& [name, price] : products.items()) {
    // The number 0.99 becomes "0,99 €"; the string "0.99" or a negative number gives nothing and
    // drops only that product.
    auto text = price.is_number() ? EuroPrice(price.get<double>()) : std::nullopt;
    if (text)
      prices[name] = *text;
    else
      Log::Error(Log::Cat("store: the price of ", name, " is not an amount in euros; the product is left out"));
  }
  return prices;
}

SandboxStore* SandboxStore::Installed() { return dynamic_cast<SandboxStore*>(&Purchasing::Service()); }

void SandboxStore::Initialize(const std::vector<std::string>& productNames) {
  for (const auto& name : productNames)
    if (!prices_.count(name)) Log::Warning(Log::Cat("store: ", name, " is not in the catalogue; it cannot be bought"));
  // Loaded before the event, so its handlers already see what the player owns.
  loadOwned();
  initialized_ = true;
  onInitialized();
}

std::optional<Product> SandboxStore::ProductByName(const std::string& productName) const {
  auto it = prices_.find(productName);
  if (it == prices_.end()) return std::nullopt;
  return Product{it->first, it->second};
}

void SandboxStore::Purchase(const std::string& productName) {
  auto product = ProductByName(productName);
  // The first rule that fails gives the reason. A stored answer makes a listener unnecessary, and
  // a refused purchase leaves it stored.
  const char* refusal = !initialized_                       ? "the store is not initialised"
                        : !product                          ? "the product is not in the catalogue"
                        : pending_                          ? "another purchase is waiting for its confirm"
                        : !nextAnswer_ && onConfirm.Empty() ? "nothing can ask the player to confirm"
                                                            : nullptr;
  if (refusal) {
    Log::Warning(Log::Cat("store: purchase of ", productName, " refused: ", refusal));
    onPurchaseFailed(product.value_or(Product{productName, ""}), refusal);
    return;
  }
  // Set before asking, because a listener may call Answer before onConfirm returns.
  pending_ = product;
  if (nextAnswer_) {
    bool buy = *nextAnswer_;
    // Cleared before answering, so a purchase started by a result handler does not use it again.
    nextAnswer_.reset();
    Answer(buy);
  } else {
    onConfirm(*product);
  }
}

void SandboxStore::Answer(bool buy) {
  if (!pending_) {
    Log::Warning("store: a confirm was answered with no purchase waiting");
    return;
  }
  Product product = std::move(*pending_);
  // Cleared before any event is raised, so a handler can start the next purchase without being
  // refused.
  pending_.reset();
  if (!buy) {
    onPurchaseFailed(product, "cancelled by the player");
    return;
  }
  // Only a kept product that is newly owned causes a write, and it happens before the event;
  // buying it again completes without one.
  if (nonConsumables_.count(product.name) && owned_.insert(product.name).second) saveOwned();
  onPurchaseCompleted(product);
}

void SandboxStore::AnswerNext(bool buy) {
  if (pending_)
    Answer(buy);
  else
    nextAnswer_ = buy;
}

void SandboxStore::Restore() {
  if (!initialized_) {
    Log::Warning("store: restore refused: the store is not initialised");
    onRestoreFailed();
    return;
  }
  // An owned product that has left the catalogue is still restored, with an empty price.
  for (const auto& name : owned_) onPurchaseCompleted(ProductByName(name).value_or(Product{name, ""}));
  onRestoreCompleted();
}

void SandboxStore::loadOwned() {
  // Emptied first, so a missing or refused file leaves nothing owned.
  owned_.clear();
  auto state = JsonStateFile(OwnedFile(), "store").Read([](const nlohmann::json& json) {
    const auto* list = json.is_object() && json.contains("owned") ? &json["owned"] : nullptr;
    // One entry that is no string, as in ["a", 3], refuses the whole file.
    return list && list->is_array() && std::all_of(list->begin(), list->end(), [](auto& v) { return v.is_string(); });
  });
  if (state)
    for (const auto& name : (*state)["owned"]) owned_.insert(name.get<std::string>());
}

void SandboxStore::saveOwned() const {
  if (!JsonStateFile(OwnedFile(), "store").Write(nlohmann::json{{"owned", owned_}}))
    Log::Warning("store: ownership lasts only until the game closes");
}

}  // namespace engine
