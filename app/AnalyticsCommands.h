#pragma once

#include <filesystem>

#include "engine/automation/ScriptDriver.h"

namespace app {

// Installs the analytics backends of a run: both write to <dataDir>/analytics/ (the app-events
// backend to its app_events/ folder). With recording, events of the main backend are also kept
// for the driver's `events` command.
void InstallAnalytics(const std::filesystem::path& dataDir, bool recording);

// The driver's analytics command:
//   events   the analytics events since the last call, as a JSON array of {"event", "params"}
void AddAnalyticsCommands(engine::ScriptDriver& driver);

}  // namespace app
