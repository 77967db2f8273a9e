/*
 * Holds one replaceable instance of each platform service for the whole process. Each getter and
 * its setter reach the same static pointer through Slot, which is never left null, so getters can
 * dereference it unchecked.
 */
#include "engine/platform/Services.h"

namespace engine {
namespace {

// The installed form of Service, or its recording form until one is installed.
template <typename Service, typename Recording>
std::unique_ptr<Service>& Slot() {
  // There is one pointer per pair of template arguments, created on first use. A getter and setter
  // naming different pairs would work on separate instances.
  static std::unique_ptr<Service> slot = std::make_unique<Recording>();
  return slot;
}

template <typename Service, typename Recording>
void Install(std::unique_ptr<Service> service) {
  // The assignment destroys the previous service, so references obtained from a getter earlier
  // must not be used afterwards.
  Slot<Service, Recording>() = service ? std::move(service) : std::make_unique<Recording>();
}

}  // namespace

AudioMixer& Services::Audio() { return *Slot<AudioMixer, RecordingAudioMixer>(); }
void Services::SetAudio(std::unique_ptr<AudioMixer> mixer) {
  Install<AudioMixer, RecordingAudioMixer>(std::move(mixer));
}
// The engine:: prefix is needed because inside Services the plain name means this function; Alert
// below is the same.
engine::Haptics& Services::Haptics() { return *Slot<engine::Haptics, RecordingHaptics>(); }
void Services::SetHaptics(std::unique_ptr<engine::Haptics> haptics) {
  Install<engine::Haptics, RecordingHaptics>(std::move(haptics));
}
ShareSheet& Services::Share() { return *Slot<ShareSheet, RecordingShareSheet>(); }
void Services::SetShare(std::unique_ptr<ShareSheet> share) {
  Install<ShareSheet, RecordingShareSheet>(std::move(share));
}
AnalyticsSink& Services::Analytics() { return *Slot<AnalyticsSink, RecordingAnalytics>(); }
void Services::SetAnalytics(std::unique_ptr<AnalyticsSink> sink) {
  Install<AnalyticsSink, RecordingAnalytics>(std::move(sink));
}

engine::Alert& Services::Alert() { return *Slot<engine::Alert, RecordingAlert>(); }
void Services::SetAlert(std::unique_ptr<engine::Alert> alert) {
  Install<engine::Alert, RecordingAlert>(std::move(alert));
}
ReviewPrompt& Services::Review() { return *Slot<ReviewPrompt, ScriptedReviewPrompt>(); }
void Services::SetReview(std::unique_ptr<ReviewPrompt> review) {
  Install<ReviewPrompt, ScriptedReviewPrompt>(std::move(review));
}
UrlOpener& Services::Urls() { return *Slot<UrlOpener, RecordingUrlOpener>(); }
void Services::SetUrls(std::unique_ptr<UrlOpener> urls) { Install<UrlOpener, RecordingUrlOpener>(std::move(urls)); }

}  // namespace engine
