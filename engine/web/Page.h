#pragma once

#include <emscripten.h>

#include <cstddef>
#include <string>

#include "engine/net/Http.h"

// What the page does for the program (engine/web/lumo-library.js).
extern "C" {
void lumo_page_start_transfer(int id, const char* url, double connectSeconds, double totalSeconds, double maxBytes,
                              const char* body, int bodyLength, const char* contentType, int toEnd);
int lumo_page_online();
int lumo_page_lock_held_elsewhere();
void lumo_page_copy_text(const char* text);
int lumo_page_offer_download(const char* file, const char* name);
}

namespace engine::web {

// A GET, or a POST of body when there is one, within the options' limits. toEnd: a synchronous
// transfer, finished before the call returns.
inline void StartTransfer(int id, const std::string& url, const HttpOptions& options, const std::string* body,
                          const std::string& contentType, bool toEnd) {
  lumo_page_start_transfer(id, url.c_str(), options.connectTimeoutSeconds, options.timeoutSeconds,
                           double(options.maxBodyBytes), body ? body->data() : nullptr, body ? int(body->size()) : -1,
                           contentType.c_str(), toEnd ? 1 : 0);
}
// navigator.onLine.
inline bool OnLine() { return lumo_page_online() != 0; }
// Whether another tab of the same site holds the data folder (the page asks before the start).
inline bool LockHeldElsewhere() { return lumo_page_lock_held_elsewhere() != 0; }
// The system clipboard (asynchronous: the browser may refuse it, which the console says).
inline void CopyText(const std::string& text) { lumo_page_copy_text(text.c_str()); }
// Offers the file of the program's file system as a download named name; false when unreadable.
inline bool OfferDownload(const std::string& file, const std::string& name) {
  return lumo_page_offer_download(file.c_str(), name.c_str()) != 0;
}

}  // namespace engine::web
