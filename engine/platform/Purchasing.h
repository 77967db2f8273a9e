#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// A product of the store's catalogue, with the price text the store shows for it.
struct Product {
  std::string name;
  std::string price;
  friend bool operator==(const Product&, const Product&) = default;
};

// The in-app purchasing service. Products are named as the game names them; results arrive as
// events on the main thread, possibly before the call that asked for them returns.
class Purchasing {
 public:
  virtual ~Purchasing() = default;

  // Readies the store for these products; raises onInitialized when it can sell.
  virtual void Initialize(const std::vector<std::string>& productNames) = 0;
  // Ends in onPurchaseCompleted or onPurchaseFailed for this product.
  virtual void Purchase(const std::string& productName) = 0;
  // Raises onPurchaseCompleted for each product the player owns, then onRestoreCompleted (or
  // onRestoreFailed).
  virtual void Restore() = 0;
  virtual bool IsOwned(const std::string& productName) const = 0;
  virtual std::optional<Product> ProductByName(const std::string& productName) const = 0;

  Event<> onInitialized;
  Event<const Product&> onPurchaseCompleted;
  Event<const Product&, const std::string&> onPurchaseFailed;  // the product and the reason
  Event<> onRestoreCompleted;
  Event<> onRestoreFailed;

  // The installed service: the scripted form until the front end or a test installs another;
  // installing null brings the scripted form back. Install before the game starts.
  static Purchasing& Service() { return *Slot(); }
  static void Install(std::unique_ptr<Purchasing> service);

 private:
  static std::unique_ptr<Purchasing>& Slot();
};

// A store for tests: each purchase gets the answer set in `next`; without one it waits until
// Finish is called.
class ScriptedPurchasing : public Purchasing {
 public:
  std::optional<bool> next;
  bool initSucceeds = true, restoreSucceeds = true;
  std::set<std::string> owned;
  std::map<std::string, std::string> prices;
  std::vector<std::string> initialized, requests;
  int restores = 0;

  void Initialize(const std::vector<std::string>& productNames) override {
    initialized = productNames;
    if (initSucceeds) onInitialized();
  }
  void Purchase(const std::string& productName) override {
    requests.push_back(productName);
    if (!next) return;
    bool success = *next;
    next.reset();
    Finish(productName, success);
  }
  void Finish(const std::string& productName, bool success) {
    Product product{productName, prices.count(productName) ? prices.at(productName) : ""};
    if (success)
      onPurchaseCompleted(product);
    else
      onPurchaseFailed(product, "scripted failure");
  }
  void Restore() override {
    ++restores;
    if (restoreSucceeds)
      onRestoreCompleted();
    else
      onRestoreFailed();
  }
  bool IsOwned(const std::string& productName) const override { return owned.count(productName) > 0; }
  std::optional<Product> ProductByName(const std::string& productName) const override {
    auto it = prices.find(productName);
    if (it == prices.end()) return std::nullopt;
    return Product{it->first, it->second};
  }
};

inline std::unique_ptr<Purchasing>& Purchasing::Slot() {
  static std::unique_ptr<Purchasing> slot = std::make_unique<ScriptedPurchasing>();
  return slot;
}

inline void Purchasing::Install(std::unique_ptr<Purchasing> service) {
  Slot() = service ? std::move(service) : std::make_unique<ScriptedPurchasing>();
}

}  // namespace engine
