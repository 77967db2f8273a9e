#include "engine/web/FetchClient.h"

#include <chrono>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/web/Page.h"

namespace engine {
namespace {

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FetchClient& FetchClient::Instance() {
  static FetchClient client;
  return client;
}

std::string FetchClient::SitePath(const std::string& file, const std::string& root) {
  // The closing slash keeps a sibling out: root "/res" becomes "/res/", which "/resource/a"
  // doesn't match.
  std::string prefix = root.ends_with('/') ? root : root + "/";
  if (!file.starts_with(prefix)) return "";
  std::string rest = file.substr(prefix.size());
  // No climbing out of the site: "..", empty and "." segments are refused.
  size_t start = 0;
  // With <=, a trailing slash is checked too: "a/" has size 2, so the last round starts at 2,
  // finds an empty segment and refuses the path.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string_view segment(rest.data() + start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return "";
    start = end + 1;
  }
  return rest;
}

void FetchClient::Start(std::shared_ptr<HttpRequest> request, Dispatcher::Remote deliverTo) {
  const std::string& url = request->Url();
  const HttpOptions& options = request->Options();
  std::string target = url;
  if (url.starts_with("file://")) {
    std::string file = url.substr(7);
    std::string error;
    int64_t started = NowMicros();
    // A read that fails for whatever reason falls through to the site; its error text is dropped.
    if (auto bytes = ReadRegularFile(file, options.maxBodyBytes, error)) {
      HttpRequest::Result result;
      result.bytes.assign(bytes->begin(), bytes->end());
      result.micros = NowMicros() - started;
      Deliver({std::move(request), std::move(deliverTo)}, std::move(result));
      return;
    }
    target = SitePath(file, LUMO_RESOURCE_DIR);
    if (target.empty()) {
      Deliver({std::move(request), std::move(deliverTo)}, {.error = "Couldn't read a file:// file"});
      return;
    }
  } else if (!url.starts_with("http://") && !url.starts_with("https://")) {
    Deliver({std::move(request), std::move(deliverTo)}, {.error = "Unsupported protocol"});
    return;
  }
  int id = nextId_++;
  // Must come before StartTransfer: in the synchronous form Finished runs inside that call, and it
  // ignores an id not in the map.
  running_.emplace(id, Transfer{std::move(request), std::move(deliverTo)});
  const auto& upload = running_.at(id).request->Posted();
  web::StartTransfer(id, target, options, upload ? &upload->body : nullptr, upload ? upload->contentType : "",
                     runToEnd_);
}

bool FetchClient::Wanted(int id) const {
  auto it = running_.find(id);
  return it != running_.end() && !it->second.request->Disposed();
}

void FetchClient::Finished(int id, long status, std::string error, std::vector<uint8_t> body, int64_t micros) {
  auto it = running_.find(id);
  if (it == running_.end()) return;
  Transfer transfer = std::move(it->second);
  running_.erase(it);
  HttpRequest::Result result{.error = std::move(error), .status = status, .micros = micros};
  // An HTTP failure such as 404 keeps its body beside the error; with status 0 and an error, the
  // body is dropped.
  if (result.error.empty() || status != 0) result.bytes = std::move(body);
  Deliver(std::move(transfer), std::move(result));
}

void FetchClient::Deliver(Transfer transfer, HttpRequest::Result result) {
  if (transfer.request->Disposed()) return;
  // As the desktop's thread does, the result arrives at the start of a frame.
  transfer.deliverTo.Post([request = std::move(transfer.request), result = std::move(result)]() mutable {
    request->Finish(std::move(result));
  });
}

}  // namespace engine

extern "C" {

// Called by the page's transfer code (Page.js).
EMSCRIPTEN_KEEPALIVE int lumo_http_wanted(int id) { return engine::FetchClient::Instance().Wanted(id) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void lumo_http_finished(int id, int status, const char* error, const uint8_t* body, int length,
                                             double millis) {
  std::vector<uint8_t> bytes(body, body + length);
  // Milliseconds become whole microseconds: 12.5 gives 12500.
  engine::FetchClient::Instance().Finished(id, status, error ? error : "", std::move(bytes), int64_t(millis * 1000));
}
}
