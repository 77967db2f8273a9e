/*
 * Puts the sandbox store in place as the purchasing backend and lets a driver script answer its
 * confirms. The command works only while that store is the installed one, and otherwise throws
 * DriverError.
 */
#include "app/StoreCommands.h"

#include <memory>

#include "engine/core/Settings.h"
#include "engine/platform/SandboxStore.h"
#include "game/core/GameConstant.h"

namespace app {

void InstallSandboxStore(const std::filesystem::path& dataDir) {
  engine::Purchasing::Install(
      std::make_unique<engine::SandboxStore>(dataDir, engine::SandboxStore::PricesFrom(engine::Settings::Current()),
                                             std::set<std::string>{game::GameConstant::RemoveAdsProduct}));
}

void AddStoreCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("store", [](const engine::ScriptDriver::Args& a) -> std::string {
    if (a.size() != 3 || a[1] != "next" || (a[2] != "success" && a[2] != "fail"))
      throw engine::DriverError("usage: store next success|fail");
    auto* store = engine::SandboxStore::Installed();
    if (!store) throw engine::DriverError("the store is not the sandbox store");
    // Read before AnswerNext, which may use up the open confirm. The reply tells the script
    // whether it answered a waiting dialog or set the answer for the next one.
    bool answeredNow = store->Pending().has_value();
    store->AnswerNext(a[2] == "success");
    return answeredNow ? "answered" : "next";
  });
}

}  // namespace app
