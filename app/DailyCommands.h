#pragma once

#include "engine/automation/ScriptDriver.h"

namespace app {

// The driver's daily-calendar commands, on the daily page of the home screen:
//   daily day N       what the cell of day N of the month shown shows: done, half, open or future,
//                     followed by " selected" on the selected day; "hidden" when the month has no such day
//   daily tap-day N   taps the cell of day N as `tap` does
//   daily selected    the selected day as yyyyMMdd
//   daily gift N      gift N (0 to 3) after the last refresh: locked, open or claimed
void AddDailyCommands(engine::ScriptDriver& driver);

}  // namespace app
