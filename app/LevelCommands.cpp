/*
 * Registers three driver commands that steer and inspect the level flow from a script. Each checks
 * its argument count, then looks up the manager it needs when it runs, so it works on whatever
 * scene is loaded at that moment. Misuse or a missing manager is thrown as DriverError, while
 * success comes back as the answer text. Only goto-level changes the game; the other two just read
 * state.
 */
#include "app/LevelCommands.h"

#include <nlohmann/json.hpp>

#include "game/content/LoadingManager.h"
#include "game/content/ResourcesManager.h"
#include "game/core/GameManager.h"
#include "game/home/HomePageManager.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;

// yyyyMMdd-n: the date of a daily id; a malformed id gives the default date (its package will
// not be found, and the flow's own error handling takes over).
engine::LocalDate DateOf(const std::string& id) {
  engine::LocalDate date;
  // Without this check a seven-character id such as "2024031" would pass as day 1.
  if (id.size() < 8) return date;
  try {
    // "20240315-2" gives 2024, 3 and 15; the number after the dash is not read. If std::stoi
    // throws, the assignment has not happened yet and the default date stands.
    date = {std::stoi(id.substr(0, 4)), std::stoi(id.substr(4, 2)), std::stoi(id.substr(6, 2))};
  } catch (const std::exception&) {
  }
  return date;
}

}  // namespace

void AddLevelCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("goto-level", [](const Args& a) -> std::string {
    if (a.size() != 3 || (a[1] != "main" && a[1] != "daily"))
      throw engine::DriverError("usage: goto-level main|daily ID");
    auto* manager = game::GameManager::Instance();
    if (!manager) throw engine::DriverError("there is no game manager in this scene");
    bool daily = a[1] == "daily";
    // The home page is looked up when the callback runs, and a scene without one is simply left
    // alone.
    auto hideHome = [] {
      if (auto* home = game::HomePageManager::Instance()) home->Hide();
    };
    manager->GotoLevel(daily ? game::GameType::Daily : game::GameType::Main, a[2], hideHome, nullptr,
                       daily ? DateOf(a[2]) : engine::LocalDate{});
    return "ok";
  });
  driver.AddCommand("curtain", [](const Args& a) -> std::string {
    if (a.size() != 1) throw engine::DriverError("usage: curtain");
    auto* loading = game::LoadingManager::Instance();
    if (!loading) throw engine::DriverError("there is no loading curtain in this scene");
    return loading->CurtainState();
  });
  driver.AddCommand("packages", [](const Args& a) -> std::string {
    if (a.size() != 1) throw engine::DriverError("usage: packages");
    nlohmann::json list = nlohmann::json::array();
    for (auto& record : game::ResourcesManager::loaded())
      list.push_back({{"level", record->levelId},
                      {"mode", record->type == game::GameType::Daily ? "daily" : "main"},
                      {"package", record->mapId}});
    return list.dump();
  });
}

}  // namespace app
