#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's commands for the house test ads:
//   ads ready BOOL                     every ad unit not on screen is ready (true) or never is; ok
//   ads close complete|skip|closed     ends the ad card on screen: watched to the end, skipped, or
//                                      closed as it stands; fails when no card is shown
void AddAdsCommands(engine::ScriptDriver& driver);

}  // namespace app
