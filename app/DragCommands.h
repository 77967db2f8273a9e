#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's finger drag, for lists longer than the screen:
//   drag PATH DX DY   presses the middle of the node at PATH, moves the finger DX, DY screen pixels
//                     (y up) over a few frames and lifts it; ok. Fails when the node is inactive.
void AddDragCommands(engine::ScriptDriver& driver);

}  // namespace app
