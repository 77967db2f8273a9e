#include "game/settings/FeedbackUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Services.h"
#include "game/ads/FirebaseManager.h"

namespace game::VESK {
namespace {

constexpr size_t kSupportIdLength = 5;

bool StaysUnescaped(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Form encoding: a blank becomes "+", every other byte outside the unescaped set "%XX".
std::string FormEncoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (StaysUnescaped(c)) {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The first count characters of UTF-8 text, never splitting one.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0;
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
  if (email.empty()) engine::Log::Error("feedback: the setting support.email is empty; the mail has no recipient");
  SendEmail(email);
}

void FeedbackUtils::SendEmail(const std::string& email) {
  const auto device = engine::CurrentDevice();
  const auto supportId = getSupportId();
  const auto subject = myEscapeURL("Feedback/Suggestion/" + device.productName);
  const auto body = myEscapeURL(
      "Please Enter your message here\n\n\n\n\n~~~~~~~~\n\nPlease Do Not Modify This\n\nModel: " + device.model +
      "\n\nOS: " + device.operatingSystem + "\n\nLanguage: " + device.language + "\n\nSupport ID: " + supportId +
      "\n\nVersion: " + device.version + "\n\n~~~~~~~~");
  const auto link = "mailto:" + email + "?subject=" + subject + "&body=" + body;
  engine::Log::Info("feedback: " + link);
  engine::Services::Urls().Open(link);
  FirebaseManager::SetUserProperty("s_id", supportId);
}

std::string FeedbackUtils::getSupportId() {
  return FirstCharacters(engine::CurrentDevice().uniqueIdentifier, kSupportIdLength);
}

std::string FeedbackUtils::myEscapeURL(const std::string& url) {
  std::string encoded = FormEncoded(url), out;
  for (char c : encoded) {
    if (c == '+')
      out += "%20";
    else
      out += c;
  }
  return out;
}

}  // namespace game::VESK
