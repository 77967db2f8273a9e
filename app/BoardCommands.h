#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's board commands, on the board of the game manager:
//   board pool          the twelve tiles in pool order, "_" for a tile that is out of the pool
//   board answer        the answer row, "_" for an empty slot
//   board plate         the plate's colour: "normal", "error" or #RRGGBBAA between the two
//   board tap-tile N    taps tile N (0 to 11) as `tap` does
//   board tap-slot N    taps slot N (0 for the first letter) as `tap` does
void AddBoardCommands(engine::ScriptDriver& driver);

}  // namespace app
