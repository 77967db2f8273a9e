/*
 * Logs each URL, keeps it in call order and reports success.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Log.h"

namespace engine {

bool RecordingUrlOpener::Open(const std::string& url) {
  Log::Info("url: not opened in this run: " + url);
  opened_.push_back(url);
  return true;
}

}  // namespace engine
