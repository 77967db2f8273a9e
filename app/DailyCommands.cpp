/*
 * Lets a script read the daily calendar and tap its days. Each command finds the page of the
 * current scene and fails when there is none, then reads the page directly; a tap goes through the
 * driver's tap command on the cell's path.
 */
#include "app/DailyCommands.h"

#include <cstdlib>

#include "game/daily/DailyDates.h"
#include "game/daily/DailyPage.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;
constexpr const char* kUsage = "usage: daily day N|tap-day N|selected|gift N";

game::DailyPage& Page() {
  auto* page = game::DailyPage::Instance();
  if (!page) throw engine::DriverError("there is no daily page in this scene");
  return *page;
}

// Both bounds are allowed values. Empty text is tested apart because strtol would read it as 0.
int Number(const std::string& text, int low, int high) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < low || n > high)
    throw engine::DriverError(text + " is not between " + std::to_string(low) + " and " + std::to_string(high));
  return int(n);
}

}  // namespace

void AddDailyCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("daily", [&driver](const Args& a) -> std::string {
    if (a.size() < 2) throw engine::DriverError(kUsage);
    const std::string& what = a[1];
    game::DailyPage& page = Page();
    if (what == "selected" && a.size() == 2) return game::DailyDates::DateKey(page.currDate);
    if (a.size() != 3) throw engine::DriverError(kUsage);
    if (what == "gift") return page.giftState(Number(a[2], 0, game::DailyPage::kGiftCount - 1));
    if (what == "day" || what == "tap-day") {
      engine::Node* cell = page.dayCell(Number(a[2], 1, 31));
      if (what == "day") return page.cellState(cell);
      // Only the tap needs a real cell, for its path; day hands even a null one to cellState.
      if (!cell) throw engine::DriverError("the month shown has no day " + a[2]);
      return driver.Execute("tap \"" + cell->Path() + "\"");
    }
    throw engine::DriverError(kUsage);
  });
}

}  // namespace app
