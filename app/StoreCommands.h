#pragma once

#include <filesystem>

#include "engine/automation/ScriptDriver.h"

namespace app {

// Installs the sandbox store: the catalogue of the settings' store.products, ownership kept in
// the data folder.
void InstallSandboxStore(const std::filesystem::path& dataDir);

// The driver's store command:
//   store next success|fail   answers the sandbox's open confirm, or else its next one, instead
//                             of a tap on the dialog
void AddStoreCommands(engine::ScriptDriver& driver);

}  // namespace app
