/*
 * Connects callers to the purchasing service through two stored callbacks and the name of the
 * product in flight. Purchase and Restore store the callback and then call the service; the
 * service's events come back to the handlers here, which match the product and release the
 * callback. The initialized event is held from awakening to destruction, the four result events
 * only while the component is enabled.
 */
#include "game/economy/VESKIAPManager.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/scene/Node.h"
#include "game/ads/VESKADManager.h"
#include "game/core/GameConstant.h"

namespace game {

using engine::Log;

namespace {

void RemoveAds() {
  if (auto* ads = VESKADManager::Instance()) ads->RemoveAds();
}

}  // namespace

void VESKIAPManager::SingletonAwakened() {
  service_ = &engine::Purchasing::Service();
  // Subscribed first: a service may report success from inside Initialize.
  initId_ = service_->onInitialized.Add([this] { OnPurchaseSdkInitSuccess(); });
  service_->Initialize(
      std::vector<std::string>(GameConstant::StoreProducts.begin(), GameConstant::StoreProducts.end()));
}

void VESKIAPManager::SingletonDestroyed() {
  if (auto* service = subscribed()) service->onInitialized.Remove(initId_);
}

void VESKIAPManager::NotifyInstanceRepeated() { engine::Node::Destroy(GetNode()); }

void VESKIAPManager::OnEnable() {
  auto* service = subscribed();
  // An instance that is not the current singleton must not subscribe, or one result would be
  // handled twice.
  if (Instance() != this || !service) return;
  completedId_ = service->onPurchaseCompleted.Add([this](const engine::Product& p) { purchaseCompleted(p); });
  failedId_ = service->onPurchaseFailed.Add(
      [this](const engine::Product& p, const std::string& reason) { purchaseFailed(p, reason); });
  restoreCompletedId_ = service->onRestoreCompleted.Add([this] { restoreCompleted(); });
  restoreFailedId_ = service->onRestoreFailed.Add([this] { restoreFailed(); });
}

void VESKIAPManager::OnDisable() {
  auto* service = subscribed();
  if (!service) return;
  service->onPurchaseCompleted.Remove(completedId_);
  service->onPurchaseFailed.Remove(failedId_);
  service->onRestoreCompleted.Remove(restoreCompletedId_);
  service->onRestoreFailed.Remove(restoreFailedId_);
}

// The event ids belong to the service that issued them. Once another service is installed this
// returns null, so they are not used to remove handlers from the wrong one.
engine::Purchasing* VESKIAPManager::subscribed() const {
  return service_ == &engine::Purchasing::Service() ? service_ : nullptr;
}

void VESKIAPManager::Purchase(const std::string& productName, PurchaseCallback callback) {
  if (pendingProduct_) {
    Log::Warning(Log::Cat("purchase of ", productName, " refused: ", *pendingProduct_, " is still waiting"));
    // Only the refused caller hears of this; the waiting purchase keeps its own callback and
    // product.
    if (callback) callback(false, productName);
    return;
  }
  // Callback and product are stored before the service is called, so that a result reported from
  // inside that call still finds them.
  purchaseCallback = std::move(callback);
  pendingProduct_ = productName;
  engine::Purchasing::Service().Purchase(productName);
}

void VESKIAPManager::Restore(RestoreCallback callback) {
  // A restore asked for while another runs takes over the callback slot, so only the later caller
  // is told.
  restoreCallback = std::move(callback);
  engine::Purchasing::Service().Restore();
}

void VESKIAPManager::OnPurchaseSdkInitSuccess() {
  if (engine::Purchasing::Service().IsOwned(GameConstant::RemoveAdsProduct)) RemoveAds();
}

void VESKIAPManager::purchaseCompleted(const engine::Product& product) {
  Log::Info("purchase complete :" + product.name);
  // A completion for another product than the one asked for (a restore, a deferred payment) is
  // not this caller's: its grant would give the wrong thing.
  if (pendingProduct_ == product.name) {
    deliver(true, product.name);
    return;
  }
  Log::Error(
      "Ops, we got a product purchase complete message that don't know who has invoked it, this should never happen? "
      "product name is :" +
      product.name);
  Log::Error(
      "Ops, if this product is removeads, then we have allready protected it , no worry, else you should check how "
      "this happens");
  if (product.name == GameConstant::RemoveAdsProduct) RemoveAds();
}

void VESKIAPManager::purchaseFailed(const engine::Product& product, const std::string&) {
  // With nothing pending the empty optional equals no name, so a stray failure is dropped.
  if (pendingProduct_ == product.name) deliver(false, product.name);
}

void VESKIAPManager::deliver(bool success, const std::string& productName) {
  // The slot and the pending name are cleared before the call, so the callback may start the next
  // purchase at once without being refused. The explicit null is needed because a moved-from
  // std::function has an unspecified value.
  auto callback = std::move(purchaseCallback);
  purchaseCallback = nullptr;
  pendingProduct_.reset();
  if (callback) callback(success, productName);
}

void VESKIAPManager::restoreCompleted() {
  engine::Services::Alert().Show("¡Listo!", "Tus compras se han restaurado.");
  finishRestore();
}

// The callback carries no result: a failed restore calls it just as a successful one does, only
// without the alert.
void VESKIAPManager::restoreFailed() { finishRestore(); }

void VESKIAPManager::finishRestore() {
  auto callback = std::move(restoreCallback);
  restoreCallback = nullptr;
  if (callback) callback();
}

}  // namespace game
