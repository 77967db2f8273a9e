#pragma once

#include <string>

namespace game::VESK {

// The feedback mail: a "mailto:" link whose body carries the device's facts and a short support
// id, opened in the player's mail application.
class FeedbackUtils {
 public:
  FeedbackUtils() = delete;

  // To the configured support address.
  static void SendEmail();
  static void SendEmail(const std::string& email);
  // The first 5 characters of the device's unique identifier (all of a shorter one).
  static std::string getSupportId();
  // Percent-encodes UTF-8 text (RFC 3986): blanks become "%20", never "+".
  static std::string myEscapeURL(const std::string& url);
};

}  // namespace game::VESK
