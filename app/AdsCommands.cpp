/*
 * Lets a script steer the house ads: whether ad units count as ready, and how the ad on screen
 * ends. The broker is looked up each time a command needs it, so the command can be added before
 * the ads start. The words are checked first, so a mistyped command gets the usage line even then.
 */
#include "app/AdsCommands.h"

#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;
using Close = game::HouseAds::CloseResult;

game::HouseAds& Broker() {
  auto* ads = game::VESKADManager::Instance();
  // The manager's instance may be missing or of another class; the cast gives null in both cases,
  // and one error covers them.
  auto* broker = ads ? dynamic_cast<game::HouseAds*>(ads->instance.get()) : nullptr;
  if (!broker) throw engine::DriverError("the house ads have not started");
  return *broker;
}

}  // namespace

void AddAdsCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("ads", [](const Args& a) -> std::string {
    if (a.size() == 3 && a[1] == "ready" && (a[2] == "true" || a[2] == "false")) {
      Broker().SetScriptedReady(a[2] == "true");
      return "ok";
    }
    if (a.size() == 3 && a[1] == "close" && (a[2] == "complete" || a[2] == "skip" || a[2] == "closed")) {
      Close result = a[2] == "complete" ? Close::Complete : a[2] == "skip" ? Close::Skip : Close::Closed;
      if (!Broker().CloseShown(result)) throw engine::DriverError("no ad is on screen");
      return "ok";
    }
    throw engine::DriverError("usage: ads ready true|false | ads close complete|skip|closed");
  });
}

}  // namespace app
