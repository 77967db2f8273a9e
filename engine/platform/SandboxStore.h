#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Settings.h"
#include "engine/platform/Purchasing.h"

namespace engine {

// The purchasing service of a machine without a real store: every purchase waits for the
// player's answer to a confirm (onConfirm, answered with Answer), and the products that keep
// their ownership are remembered in <data folder>/store/owned.json, so restore and the ownership
// check at start-up work across runs.
class SandboxStore : public Purchasing {
 public:
  // prices: product name -> price text; nonConsumables: the products whose ownership is kept.
  SandboxStore(std::filesystem::path dataFolder, std::map<std::string, std::string> prices,
               std::set<std::string> nonConsumables);

  // The "store.products" object of the settings (name -> price in euros), as price texts.
  static std::map<std::string, std::string> PricesFrom(const Settings& settings);
  // The installed service when it is a sandbox store, otherwise null.
  static SandboxStore* Installed();

  void Initialize(const std::vector<std::string>& productNames) override;
  void Purchase(const std::string& productName) override;
  void Restore() override;
  bool IsOwned(const std::string& productName) const override { return owned_.count(productName) > 0; }
  std::optional<Product> ProductByName(const std::string& productName) const override;

  // Raised when a purchase needs the player's confirm; the dialog then calls Answer.
  Event<const Product&> onConfirm;
  const std::optional<Product>& Pending() const { return pending_; }
  // Buys or cancels the pending purchase.
  void Answer(bool buy);
  // Answers the pending confirm now, or else the next one as soon as it is asked.
  void AnswerNext(bool buy);

  std::filesystem::path OwnedFile() const { return dataFolder_ / "store" / "owned.json"; }

 private:
  void loadOwned();
  void saveOwned() const;

  std::filesystem::path dataFolder_;
  std::map<std::string, std::string> prices_;
  std::set<std::string> nonConsumables_, owned_;
  bool initialized_ = false;
  std::optional<Product> pending_;
  std::optional<bool> nextAnswer_;
};

}  // namespace engine
