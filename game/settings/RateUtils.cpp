/*
 * Requests a rating from the review service and turns the player's answer into an action.
 * TryRateUS returns without waiting for the answer's outcome; RatingCallback receives it and
 * decides whether further requests stay possible.
 */
#include "game/settings/RateUtils.h"

#include <string>

#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Services.h"
#include "game/settings/FeedbackUtils.h"

namespace game::VESK {
namespace {

// The store's page for a rating: the write-review page on iOS, the details page on Android,
// none elsewhere.
std::string StoreReviewLink() {
  const auto device = engine::CurrentDevice();
  const auto& settings = engine::Settings::Current();
  if (device.platform == "iOS")
    return "itms-apps://" + settings.Get<std::string>("store.iosReviewHost", "itunes.apple.com") + "/app/id" +
           settings.Get<std::string>("store.iosAppId", "") + "?action=write-review";
  if (device.platform == "Android") return "market://details?id=" + device.identifier;
  // An empty link tells the caller that this platform has no page to open.
  return "";
}

}  // namespace

void RateUtils::TryRateUS() {
  auto& review = engine::Services::Review();
  if (review.CanRequestRating()) review.RequestRating(RatingCallback);
}

void RateUtils::RatingCallback(engine::ReviewAnswer action) {
  auto& review = engine::Services::Review();
  switch (action) {
    case engine::ReviewAnswer::Rate:
      // Without a store page nothing opens, but the answer still ends further requests.
      if (auto link = StoreReviewLink(); !link.empty()) engine::Services::Urls().Open(link);
      review.DisableRatingRequests();
      break;
    case engine::ReviewAnswer::Feedback:
      FeedbackUtils::SendEmail();
      review.DisableRatingRequests();
      break;
    case engine::ReviewAnswer::Refuse: review.DisableRatingRequests(); break;
    // The one answer that leaves requests enabled, so the player can be asked again later.
    case engine::ReviewAnswer::Postpone: break;
  }
}

}  // namespace game::VESK
