#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's level-flow commands:
//   goto-level main|daily ID   enters a level as the home screen does (the daily date from the id); ok
//   curtain                    the loading curtain: "down" or "up"
//   packages                   the open level packages, in the order they were opened, as a JSON array
//                              of {"level", "mode", "package"}
void AddLevelCommands(engine::ScriptDriver& driver);

}  // namespace app
