/*
 * Replaces the services that the dialogs reach out to with recording or scripted ones and puts
 * everything back when the test ends. Tests read the opened addresses through Opened, steer the
 * prompt through review and change the device through SetDevice.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/platform/UrlOpener.h"

// The settings world with the URLs it opens recorded, a scripted review prompt, a device whose
// facts the test sets and the settings of the support mail and the store links.
class DialogsTest : public SettingsTest {
 protected:
  // The raw pointers are taken before each move, since Services owns the objects from then on. The
  // current settings must be saved before LoadJson replaces them.
  DialogsTest() {
    auto opener = std::make_unique<engine::RecordingUrlOpener>();
    urls = opener.get();
    engine::Services::SetUrls(std::move(opener));
    auto scripted = std::make_unique<engine::ScriptedReviewPrompt>();
    review = scripted.get();
    engine::Services::SetReview(std::move(scripted));
    engine::OverrideDevice(device);
    previousSettings = engine::Settings::Current().Values();
    engine::Settings::Current().LoadJson(
        {{"support", {{"email", "soporte@lumo.example"}}},
         {"store", {{"iosAppId", "6450000000"}, {"iosReviewHost", "itunes.apple.com"}}}});
  }
  // Runs before the base fixture's destructor, so the overrides are gone while that world still
  // stands.
  ~DialogsTest() override {
    engine::Services::SetUrls(nullptr);
    engine::Services::SetReview(nullptr);
    engine::OverrideDevice(std::nullopt);
    engine::Settings::Current().LoadJson(previousSettings);
  }

  // Updating the member is not enough by itself; the override is issued again with the new facts.
  void SetDevice(engine::DeviceFacts facts) {
    device = std::move(facts);
    engine::OverrideDevice(device);
  }
  const std::vector<std::string>& Opened() const { return urls->Opened(); }

  // Initialised before the constructor body runs, which passes it to OverrideDevice. Designated
  // initialisers must keep the order in which DeviceFacts declares its fields.
  engine::DeviceFacts device{.platform = "Linux",
                             .model = "ThinkPad X1",
                             .operatingSystem = "Linux 6.1.0 x86_64",
                             .language = "Spanish",
                             .uniqueIdentifier = "3d1219c7c4c5",
                             .productName = "Lumo",
                             .version = "1.0.0",
                             .identifier = "com.lumo.palabras"};
  engine::RecordingUrlOpener* urls = nullptr;
  engine::ScriptedReviewPrompt* review = nullptr;
  nlohmann::json previousSettings;
};
