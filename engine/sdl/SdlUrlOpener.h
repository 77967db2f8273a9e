#pragma once

#include <string>
#include <string_view>

#include "engine/platform/UrlOpener.h"

namespace engine {

// Opens URLs through SDL_OpenURL: the desktop's default handler (xdg-open on Linux) for the
// scheme, a browser for web pages, the mail client for "mailto:".
class SdlUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;

  // Only a text that starts with a scheme ("mailto:", "https:") is handed on: anything else
  // would reach the handler as a file name or as one of its options.
  static bool HasScheme(std::string_view url);
};

}  // namespace engine
