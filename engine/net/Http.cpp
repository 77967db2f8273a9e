/*
 * Starts GET and POST requests on the platform's transport and records how they end. HttpPost
 * builds the request and hands it over with a remote of the runtime's dispatcher, which brings the
 * result back to Finish. Dispose also sets done_, so a result that arrives after it is ignored.
 */
#include "engine/net/Http.h"

#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/FetchClient.h"
#else
#include "engine/net/HttpClient.h"
#endif
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// The desktop's client runs transfers on a thread of its own; the browser's through the page.
#ifdef __EMSCRIPTEN__
using Transport = FetchClient;
#else
using Transport = HttpClient;
#endif

// Query strings carry signatures and ids: they stay out of the log.
std::string_view WithoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace

void HttpRequest::Finish(Result result) {
  if (done_) return;
  done_ = true;
  error_ = std::move(result.error);
  status_ = result.status;
  bytes_ = std::move(result.bytes);
  auto facts = Log::Cat("status ", status_, ", ", bytes_.size(), " bytes, ", result.micros / 1000, " ms");
  std::string_view method = upload_ ? "POST " : "GET ";
  std::string_view named = options_.logAs.empty() ? WithoutQuery(url_) : std::string_view(options_.logAs);
  if (error_.empty()) {
    Log::Info(Log::Cat(method, named, ": ", facts));
  } else {
    Log::Warning(Log::Cat(method, named, " failed: ", error_, " (", facts, ")"));
  }
}

void HttpRequest::Dispose() {
  disposed_ = true;
  done_ = true;
  error_ = "disposed";
  status_ = 0;
  // Assigning a new vector gives the memory back, which clear() would not.
  bytes_ = std::vector<uint8_t>();
}

WaitUntil HttpRequest::UntilDone() const {
  // The condition owns a reference, so the request stays alive while a routine waits, even if the
  // caller drops its pointer.
  return WaitUntil{[self = shared_from_this()] { return self->Done(); }};
}

HttpRequestPtr HttpGet(const std::string& url, HttpOptions options) {
  return HttpPost(url, {}, {}, std::move(options));
}

HttpRequestPtr HttpPost(const std::string& url, std::string body, std::string contentType, HttpOptions options) {
  HttpRequestPtr request(new HttpRequest(url, std::move(options)));
  // The content type picks the method: HttpGet passes an empty one, so upload_ stays unset.
  if (!contentType.empty()) request->upload_ = HttpRequest::Upload{std::move(body), std::move(contentType)};
  if (Runtime::Exists()) {
    Transport::Instance().Start(request, Runtime::Get().dispatcher.MakeRemote());
  } else {
    // The caller gets a request that is already Done, with status 0.
    request->Finish({.error = "no running engine"});
  }
  return request;
}

size_t HttpInFlight() { return Transport::InFlight(); }

}  // namespace engine
