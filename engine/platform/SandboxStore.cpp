#include "engine/platform/SandboxStore.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A free name beside file: owned.json.damaged, then owned.json.damaged-2, ...
std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::filesystem::path aside = file.string() + ".damaged";
  for (int n = 2; std::filesystem::exists(aside); ++n) aside = file.string() + ".damaged-" + std::to_string(n);
  return aside;
}

}  // namespace

SandboxStore::SandboxStore(std::filesystem::path dataFolder, std::map<std::string, std::string> prices,
                           std::set<std::string> nonConsumables)
    : dataFolder_(std::move(dataFolder)), prices_(std::move(prices)), nonConsumables_(std::move(nonConsumables)) {}

std::map<std::string, std::string> SandboxStore::PricesFrom(const Settings& settings) {
  std::map<std::string, std::string> prices;
  const auto& store = settings.Values().value("store", nlohmann::json::object());
  const auto products = store.is_object() ? store.value("products", nlohmann::json::object()) : nlohmann::json();
  if (!products.is_object()) {
    Log::Error("store: the setting store.products is not an object; the catalogue is empty");
    return prices;
  }
  for (const auto& [name, price] : products.items()) {
    if (price.is_string())
      prices[name] = price.get<std::string>();
    else
      Log::Error(Log::Cat("store: the price of ", name, " is not a text; the product is left out"));
  }
  return prices;
}

SandboxStore* SandboxStore::Installed() { return dynamic_cast<SandboxStore*>(&Purchasing::Service()); }

void SandboxStore::Initialize(const std::vector<std::string>& productNames) {
  for (const auto& name : productNames)
    if (!prices_.count(name)) Log::Warning(Log::Cat("store: ", name, " is not in the catalogue; it cannot be bought"));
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
  pending_ = product;
  if (nextAnswer_) {
    bool buy = *nextAnswer_;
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
  pending_.reset();
  if (!buy) {
    onPurchaseFailed(product, "cancelled by the player");
    return;
  }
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
  for (const auto& name : owned_) onPurchaseCompleted(ProductByName(name).value_or(Product{name, ""}));
  onRestoreCompleted();
}

void SandboxStore::loadOwned() {
  owned_.clear();
  const auto file = OwnedFile();
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  std::ifstream in(file);
  const auto json = nlohmann::json::parse(in, nullptr, false);
  const auto* list = json.is_object() && json.contains("owned") ? &json["owned"] : nullptr;
  bool whole =
      list && list->is_array() && std::all_of(list->begin(), list->end(), [](auto& v) { return v.is_string(); });
  if (whole) {
    for (const auto& name : *list) owned_.insert(name.get<std::string>());
    return;
  }
  in.close();
  const auto aside = AsideName(file);
  std::filesystem::rename(file, aside, error);
  if (error)
    Log::Error(
        Log::Cat("store: ", file, " is damaged and cannot be moved aside (", error.message(), "); nothing is owned"));
  else
    Log::Error(Log::Cat("store: ", file, " is damaged; kept it as ", aside, " and nothing is owned"));
}

// Written beside and renamed over, so that a crash leaves the old file or the new one whole.
void SandboxStore::saveOwned() const {
  const auto file = OwnedFile();
  const auto temporary = file.string() + ".tmp";
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << nlohmann::json{{"owned", owned_}}.dump(1) << '\n';
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) std::filesystem::rename(temporary, file, error);
  if (error)
    Log::Error(
        Log::Cat("store: cannot write ", file, " (", error.message(), "); ownership lasts only until the game closes"));
}

}  // namespace engine
