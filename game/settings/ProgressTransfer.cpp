/*
 * Moves the player's progress between this device's preference store and a server that hands out
 * codes for it. Export collects the travelling keys, posts them and reports a code; Fetch turns a
 * typed code back into a document. Neither of them writes to the store: the caller passes the
 * fetched document to Import, which replaces the progress and then refreshes what is on screen.
 * Travels is the filter in both directions, so a key it refuses is neither sent nor overwritten.
 */
#include "game/settings/ProgressTransfer.h"

#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/store/Prefs.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/home/HomePageManager.h"
#include "game/home/PageBase.h"

namespace game::ProgressTransfer {
namespace {

using engine::Log;

constexpr const char* kDefaultServer = "http://127.0.0.1:8642/";
// These messages promise that the progress is unchanged, which holds because Export and Fetch only
// read the store. A write added to either would make them untrue.
constexpr const char* kNoServer =
    "No se pudo conectar con el servidor. Comprueba tu conexión a internet. Tu progreso no ha cambiado.";
constexpr const char* kServerTrouble =
    "El servidor no pudo atenderte ahora. Inténtalo más tarde. Tu progreso no ha cambiado.";

// Keys kept whole and key prefixes of the player's progress.
constexpr std::array kKeys = {
    GameConstant::DiamondCnt,
    GameConstant::HintCount,
    GameConstant::DeleteCount,
    GameConstant::CurrentLevelId,
    GameConstant::Tutor1Finished,
    GameConstant::Tutor2Finished,
    GameConstant::Tutor3Finished,
    GameConstant::Tutor4Finished,
    GameConstant::SoundSwitch,
    GameConstant::MusicSwitch,
    GameConstant::PlayedTotalLevel,
    GameConstant::LastShareTimeStamp,
    GameConstant::LoginDays,
    GameConstant::Coin240Purchased,
    GameConstant::Coin500Purchased,
    GameConstant::Coin1200Purchased,
    GameConstant::Coin2600Purchased,
    GameConstant::GreatDealPurchased,
    GameConstant::AdRemoved,
    GameConstant::VariantName,
    GameConstant::SpecialOffer1CntDownStartKey,
    GameConstant::SpecialOffer4CntDownStartKey,
};
// Families of keys, where the rest of the key tells the entries apart, such as the puzzle id after
// LevelPassed.
constexpr std::array kPrefixes = {
    GameConstant::LevelPassed,       GameConstant::SavedData,           GameConstant::TodayLogin,
    GameConstant::DailyDateUnlocked, GameConstant::GiftClaimed,         GameConstant::TaskCount,
    GameConstant::TaskClaimed,       GameConstant::TaskTipShowd,        GameConstant::TodayIsFirstLevel,
    GameConstant::ShopVedio,         GameConstant::TodayGreatDealPoped,
};

// The slash is added when missing, so a base with or without it gives the same address. The empty
// test must come first, as back() on an empty string is undefined.
std::string Server() {
  std::string base = engine::Settings::Current().Get<std::string>("progress.server", kDefaultServer);
  if (base.empty() || base.back() != '/') base += '/';
  return base + "progress";
}

// The limit sits 1024 bytes above the largest progress document, so one of full size still fits.
// Export and Fetch share it.
engine::HttpOptions Options() {
  engine::HttpOptions options;
  options.maxBodyBytes = protocol::kMaxProgressBytes + 1024;
  return options;
}

// What the player reads when a request did not go through.
std::string TroubleWith(const engine::HttpRequest& request) {
  // Status 0 means that no HTTP answer arrived, so the player is told to check the connection;
  // other failures are put down to the server.
  if (request.Status() == 0) return kNoServer;
  return kServerTrouble;
}

int IntOf(const protocol::ProgressDocument& document, const std::string& key, int fallback) {
  auto it = document.ints.find(key);
  return it == document.ints.end() ? fallback : it->second;
}

}  // namespace

bool Travels(std::string_view key) {
  for (const char* whole : kKeys)
    if (key == whole) return true;
  // A prefix needs something after it: the bare prefix, with no id or date, does not travel.
  for (const char* prefix : kPrefixes)
    if (key.starts_with(prefix) && key.size() > std::string_view(prefix).size()) return true;
  return false;
}

protocol::ProgressDocument Collect(const engine::PreferenceStore& store) {
  protocol::ProgressDocument document;
  for (const std::string& key : store.Keys()) {
    if (!Travels(key)) continue;
    // The key has just come from the store's own list, so its type is taken as present. The type
    // picks the map, which keeps an int from coming back as a float or a string.
    switch (*store.TypeOf(key)) {
      case engine::PrefType::Int: document.ints.emplace(key, store.GetInt(key)); break;
      case engine::PrefType::Float: document.floats.emplace(key, store.GetFloat(key)); break;
      case engine::PrefType::String: document.strings.emplace(key, store.GetString(key)); break;
    }
  }
  return document;
}

bool Replace(engine::PreferenceStore& store, const protocol::ProgressDocument& document) {
  // First every travelling key is marked for removal, then the document's values overwrite those
  // marks. With coins and hints in the store and only coins in the document, coins take the new
  // value and hints go. The order matters: marking last would find the values already there, and
  // emplace would leave them, but insert_or_assign is what lets a value beat a mark.
  engine::PreferenceDatabase::Batch batch;
  for (const std::string& key : store.Keys())
    if (Travels(key)) batch.changes.emplace(key, std::nullopt);
  size_t skipped = 0;
  auto take = [&](const auto& values) {
    for (const auto& [key, value] : values) {
      // The document comes from outside, so it is filtered again here: it cannot set a preference
      // that belongs to the device.
      if (!Travels(key)) {
        ++skipped;
        continue;
      }
      batch.changes.insert_or_assign(key, engine::PrefValue(value));
    }
  };
  take(document.ints);
  take(document.floats);
  take(document.strings);
  if (skipped > 0) Log::Warning(Log::Cat("progress: left out ", skipped, " keys that are not the player's progress"));
  bool stored = store.Apply(batch);
  Log::Info(Log::Cat("progress: replaced with ", document.Size() - skipped, " values",
                     stored ? "" : " (kept back: the store's file refused them)"));
  return stored;
}

bool Import(const protocol::ProgressDocument& document) {
  // The store must change first, since the announcements below read the counts back from it. They
  // go out even when the file refused the change, as the new values are in use by then.
  bool stored = Replace(engine::Prefs::Store(), document);
  // Nothing keeps state of its own: an announcement of the counts and a refresh of the pages show it all.
  MessageCenter::sendMsgDiamondCntChange(ApplicationModel::DiamondCnt());
  MessageCenter::sendMsgHintCntChanged(ApplicationModel::HintCnt());
  MessageCenter::sendMsgDeleteCntChanged(ApplicationModel::DeleteCnt());
  // The home page may not exist at this moment; the import is complete without it.
  if (auto* home = HomePageManager::Instance(); home && home->pages) {
    std::vector<PageBase*> shown;
    home->pages->GetComponentsInChildren(shown);
    for (PageBase* page : shown) page->Refresh();
  }
  return stored;
}

Summary Summarise(const protocol::ProgressDocument& document) {
  Summary summary;
  // A key missing from the document gives the starting values, level 1 and 200 coins, the same as
  // the defaults of Summary.
  summary.level = IntOf(document, GameConstant::CurrentLevelId, 1);
  summary.coins = IntOf(document, GameConstant::DiamondCnt, 200);
  // A daily puzzle's id is its date, yyyyMMdd, and "-1" or "-2".
  const std::string prefix = GameConstant::LevelPassed;
  std::set<std::string> first, second;
  for (const auto& [key, value] : document.ints) {
    if (value != 1 || !key.starts_with(prefix)) continue;
    std::string id = key.substr(prefix.size());
    // Main levels share the prefix, so the shape of the id picks out the daily puzzles:
    // "20240105-2" has 10 characters with the dash at index 8, while "37" is passed over.
    if (id.size() != 10 || id[8] != '-') continue;
    if (id[9] == '1') first.insert(id.substr(0, 8));
    if (id[9] == '2') second.insert(id.substr(0, 8));
  }
  // A date counts once and only with both puzzles passed. With 20240105 and 20240106 in first and
  // 20240105 in second, the result is 1.
  for (const std::string& date : first) summary.daysFinished += second.contains(date) ? 1 : 0;
  return summary;
}

std::string ConfirmationText(const Summary& current, const Summary& incoming) {
  auto described = [](const Summary& summary) {
    return Log::Cat("nivel ", summary.level, ", ", summary.coins, " monedas y ", summary.daysFinished,
                    summary.daysFinished == 1 ? " día completado" : " días completados");
  };
  return "Este dispositivo (" + described(current) + ") pasará a tener el progreso del código (" + described(incoming) +
         "). El progreso actual se perderá. ¿Continuar?";
}

// The body is collected before the request starts, so progress made while it is under way is not
// part of the code.
engine::Routine Export(Done done) {
  std::string body = protocol::WriteProgress(Collect(engine::Prefs::Store()));
  std::string url = Server();
  engine::HttpRequestPtr request = engine::HttpPost(url, std::move(body), "application/json", Options());
  co_await request->UntilDone();
  Outcome outcome;
  if (!request->Error().empty()) {
    outcome.error = request->Status() == 413 || request->Status() == 400
                        ? "El servidor no aceptó tu progreso. Tu progreso no ha cambiado."
                        : TroubleWith(*request);
  } else {
    // With exceptions off, a malformed answer parses to a discarded value, which is no object; it
    // then ends as a missing code, not as a throw out of the coroutine.
    auto answer = nlohmann::json::parse(request->Text(), nullptr, false);
    auto code = answer.is_object() && answer.contains("code") && answer["code"].is_string()
                    ? protocol::NormalTransferCode(answer["code"].get<std::string>())
                    : std::nullopt;
    if (code) {
      outcome.code = *code;
    } else {
      Log::Warning("progress: the server's answer holds no code");
      outcome.error = kServerTrouble;
    }
  }
  if (done) done(std::move(outcome));
}

engine::Routine Fetch(std::string typedCode, Done done) {
  Outcome outcome;
  // Checked before any request, so a mistyped code of the wrong form costs no try on the server.
  auto code = protocol::NormalTransferCode(typedCode);
  if (!code) {
    outcome.error = "Un código tiene 10 letras y cifras (sin 0, O, 1 ni I).";
    if (done) done(std::move(outcome));
    co_return;
  }
  engine::HttpOptions options = Options();
  options.logAs = Server() + "/<code>";  // the code opens the progress: it stays out of the log
  engine::HttpRequestPtr request = engine::HttpGet(Server() + "/" + *code, options);
  co_await request->UntilDone();
  if (!request->Error().empty()) {
    if (request->Status() == 404) {
      outcome.error = "Ese código no existe, ya se usó o caducó. Tu progreso no ha cambiado.";
    } else if (request->Status() == 429) {
      outcome.error = "Demasiados códigos erróneos. Espera unos minutos. Tu progreso no ha cambiado.";
    } else {
      outcome.error = TroubleWith(*request);
    }
  } else {
    std::string reason;
    outcome.document = protocol::ReadProgress(request->Text(), reason);
    // A failed read leaves the document empty and sets the error, so a caller that sees Ok() may
    // dereference the document.
    if (!outcome.document) {
      Log::Warning("progress: the code's document is damaged: " + reason);
      outcome.error = "El progreso recibido está dañado. Tu progreso no ha cambiado.";
    }
  }
  if (done) done(std::move(outcome));
}

}  // namespace game::ProgressTransfer
