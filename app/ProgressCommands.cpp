/*
 * Turns the asynchronous progress transfer into a driver command that answers in one call. Await
 * starts the request through the dispatcher and keeps running frames until the outcome arrives. A
 * failure reported by the transfer is returned as the command's text, while a timeout or bad usage
 * throws.
 */
#include "app/ProgressCommands.h"

#include <chrono>
#include <memory>
#include <optional>

#include "engine/scene/Runtime.h"
#include "game/settings/ProgressTransfer.h"

namespace app {
namespace {

using game::ProgressTransfer::Outcome;
using Args = engine::ScriptDriver::Args;

// Longer than the HTTP client's own limit, so that its answer always comes first.
constexpr auto kLongestRequest = std::chrono::seconds(45);

// Runs frames until the request's outcome arrives.
template <typename Start>
Outcome Await(engine::ScriptDriver& driver, Start start) {
  // Shared, because a late answer can still call back after the timeout has thrown and this stack
  // frame is gone.
  auto outcome = std::make_shared<std::optional<Outcome>>();
  engine::Runtime::Get().dispatcher.PostRoutine(
      [outcome, start] { return start([outcome](Outcome result) { *outcome = std::move(result); }); });
  // Counted in real time, because the script's clock moves with frames and not with the wait for
  // the server.
  auto until = std::chrono::steady_clock::now() + kLongestRequest;
  while (!*outcome && std::chrono::steady_clock::now() < until) driver.Execute("frames 1");
  if (!*outcome) throw engine::DriverError("progress: no answer from the server");
  return std::move(**outcome);
}

}  // namespace

void AddProgressCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("progress", [&driver](const Args& a) -> std::string {
    if (a.size() == 2 && a[1] == "export") {
      Outcome outcome = Await(
          driver, [](game::ProgressTransfer::Done done) { return game::ProgressTransfer::Export(std::move(done)); });
      return outcome.Ok() ? protocol::GroupedTransferCode(outcome.code) : outcome.error;
    }
    if (a.size() == 3 && a[1] == "import") {
      Outcome outcome = Await(driver, [code = a[2]](game::ProgressTransfer::Done done) {
        return game::ProgressTransfer::Fetch(code, std::move(done));
      });
      if (!outcome.Ok()) return outcome.error;
      game::ProgressTransfer::Import(*outcome.document);
      return "ok";
    }
    throw engine::DriverError("usage: progress export | progress import CODE");
  });
}

}  // namespace app
