#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's progress commands, through the server of "progress.server":
//   progress export        uploads this device's progress; answers its code (K7M2P-QX9RT)
//   progress import CODE   puts the code's progress in place of this device's; answers ok
// A failure answers the message the player would read.
void AddProgressCommands(engine::ScriptDriver& driver);

}  // namespace app
