#pragma once

#include "engine/automation/ScriptDriver.h"
#include "engine/scene/Runtime.h"

namespace app {

// The driver's commands for repeatable runs and for timing the front end:
//   seed N           seeds the game's random numbers, so that boards and praise repeat; ok
//   time-frames N    runs N frames and answers their wall time (in the window: update, draw and
//                    present) as {"frames", "medianMs", "meanMs"}
//   memory           the process's memory as {"residentMB", "peakMB"}
void AddTimingCommands(engine::ScriptDriver& driver, engine::Runtime& runtime);

}  // namespace app
