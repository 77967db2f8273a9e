#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/store/PreferenceStore.h"
#include "protocol/ProgressDocument.h"

namespace game {

// The player's progress moving to another device through lumo-server ("progress.server"): the
// document of every preference that is the player's own, a code for it, and the code's document
// put in place of this device's progress in one committed change.
namespace ProgressTransfer {

// Whether the preference is the player's progress (coins, props, levels, tutorials, daily days and
// unlocks, gifts, tasks, purchases, settings, the A/B variant). The first-open flags, the
// analytics facade's counters and caches stay with the device.
bool Travels(std::string_view key);

protocol::ProgressDocument Collect(const engine::PreferenceStore& store);
// Every travelling key of the store takes the document's value, or goes when the document has none,
// in one transaction. Keys of the document that do not travel are left out (logged). False when the
// file did not take it (the change is then kept back like any other).
bool Replace(engine::PreferenceStore& store, const protocol::ProgressDocument& document);

// Replace on the game's store, then every counter and the home pages show the new progress.
bool Import(const protocol::ProgressDocument& document);

// What the confirmation names of a document: what it would put in place.
struct Summary {
  int level = 1;  // the main level to play next
  int coins = 200;
  int daysFinished = 0;  // daily dates with both puzzles passed
};
Summary Summarise(const protocol::ProgressDocument& document);
// Names this device's progress and the one that would take its place.
std::string ConfirmationText(const Summary& current, const Summary& incoming);

// The outcome of a request: the code (export) or the document (fetch), else a message for the
// player, in Spanish, that says what went wrong and that nothing changed.
struct Outcome {
  std::string code;
  std::optional<protocol::ProgressDocument> document;
  std::string error;
  bool Ok() const { return error.empty(); }
};
using Done = std::function<void(Outcome)>;

// POSTs this device's progress and hands over the code.
engine::Routine Export(Done done);
// GETs the document of a code as the player typed it (the code is then spent on the server).
engine::Routine Fetch(std::string typedCode, Done done);

}  // namespace ProgressTransfer
}  // namespace game
