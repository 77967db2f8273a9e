/*
 * Composes a feedback mail as a "mailto:" link and asks the platform's URL service to open it. The
 * overload without an argument reads the recipient from the settings and passes it on; the other
 * gathers the device's facts, encodes subject and body, opens the link and records the support id
 * as a user property.
 */
#include "game/settings/FeedbackUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Services.h"
#include "game/ads/FirebaseManager.h"
#include "protocol/FirstOpenQuery.h"

namespace game::VESK {
namespace {

constexpr size_t kSupportIdLength = 5;

// The first count characters of UTF-8 text, never splitting one.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0;
  // Each round takes one lead byte and then its continuation bytes (10xxxxxx). For "ñandú-1" and a
  // count of 5 it stops at byte 7, after "ñandú".
  for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

}  // namespace

void FeedbackUtils::SendEmail() {
  engine::Log::Warning("feedback: no address given, writing to the default support address");
  auto email = engine::Settings::Current().Get<std::string>("support.email", "");
  // An empty setting is logged but does not stop the mail: the link opens with no recipient.
  if (email.empty()) engine::Log::Error("feedback: the setting support.email is empty; the mail has no recipient");
  SendEmail(email);
}

void FeedbackUtils::SendEmail(const std::string& email) {
  const auto device = engine::CurrentDevice();
  const auto supportId = getSupportId();
  const auto subject = myEscapeURL("Comentarios y sugerencias/" + device.productName);
  // The lines between the tildes are what support reads to find the player's device.
  const auto body = myEscapeURL(
      "Escribe aquí tu mensaje\n\n\n\n\n~~~~~~~~\n\nNo cambies estos datos, nos ayudan a atenderte\n\nModelo: " +
      device.model + "\n\nSistema: " + device.operatingSystem + "\n\nIdioma: " + device.language +
      "\n\nID de soporte: " + supportId + "\n\nVersión: " + device.version + "\n\n~~~~~~~~");
  const auto link = "mailto:" + email + "?subject=" + subject + "&body=" + body;
  engine::Log::Info("feedback: " + link);
  engine::Services::Urls().Open(link);
  FirebaseManager::SetUserProperty("s_id", supportId);
}

std::string FeedbackUtils::getSupportId() {
  return FirstCharacters(engine::CurrentDevice().uniqueIdentifier, kSupportIdLength);
}

// Subject and body need this: a raw "&" in a device name would end its field of the link early.
std::string FeedbackUtils::myEscapeURL(const std::string& url) { return protocol::PercentEncode(url); }

}  // namespace game::VESK
