/*
 * Passes shared text and screenshots to the page, which owns the clipboard and downloads.
 */
#include "engine/sdl/SharedOutput.h"

#include "engine/core/Log.h"
#include "engine/web/Page.h"

namespace engine {

bool PutOnClipboard(const std::string& text) {
  web::CopyText(text);
  // Means only that the text was handed over; the browser may still refuse it.
  return true;
}

void OfferSharedPicture(const std::filesystem::path& file) {
  if (web::OfferDownload(file.string(), file.filename().string())) {
    Log::Info(Log::Cat("share: the screenshot is offered as the download ", file.filename()));
  } else {
    Log::Error(Log::Cat("share: the screenshot ", file, " cannot be offered"));
  }
}

}  // namespace engine
