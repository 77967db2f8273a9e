#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/Purchasing.h"
#include "game/services/SceneSingleton.h"

namespace game {

// The glue between the game and the in-app purchasing service: starts the service, restores ad
// removal the store knows of, and hands each purchase result to the one caller that asked.
// One purchase is in flight at a time: a result is delivered once and then forgotten, and a
// purchase asked for while another waits is refused at once.
class VESKIAPManager : public SceneSingleton<VESKIAPManager> {
 public:
  using PurchaseCallback = std::function<void(bool, const std::string&)>;
  using RestoreCallback = std::function<void()>;

  PurchaseCallback purchaseCallback;
  RestoreCallback restoreCallback;

  void Purchase(const std::string& productName, PurchaseCallback callback);
  void Restore(RestoreCallback restoreCallback = nullptr);
  // The product waiting for its result, if any.
  const std::optional<std::string>& PendingProduct() const { return pendingProduct_; }

  void OnPurchaseSdkInitSuccess();
  void purchaseCompleted(const engine::Product& product);
  void purchaseFailed(const engine::Product& product, const std::string& name);
  void restoreCompleted();
  void restoreFailed();

  std::string_view TypeName() const override { return "VESKIAPManager"; }

 protected:
  void SingletonAwakened() override;
  void SingletonDestroyed() override;
  void NotifyInstanceRepeated() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The service subscribed to, while it is still the installed one.
  engine::Purchasing* subscribed() const;
  // Hands the result to the caller and forgets it, so that no later result reaches it.
  void deliver(bool success, const std::string& productName);
  void finishRestore();

  engine::Purchasing* service_ = nullptr;
  engine::Event<>::Id initId_ = 0, restoreCompletedId_ = 0, restoreFailedId_ = 0;
  engine::Event<const engine::Product&>::Id completedId_ = 0;
  engine::Event<const engine::Product&, const std::string&>::Id failedId_ = 0;
  std::optional<std::string> pendingProduct_;
};

}  // namespace game
