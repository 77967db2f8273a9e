#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

struct HttpOptions {
  double connectTimeoutSeconds = 10;  // no connection by then: an error
  double timeoutSeconds = 30;         // the whole transfer, connection included
  size_t maxBodyBytes = 64u << 20;    // a longer body is an error, and is not kept
  std::string logAs;                  // what the log calls the request instead of its URL (one that holds a secret)
};

// One GET or POST, started by HttpGet or HttpPost. Its result arrives on the main thread through the runtime's
// dispatcher; everything here is for the main thread.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // True from the frame in which the result was delivered (at the start of a frame), never in the
  // middle of a frame's work.
  bool Done() const { return done_; }
  // "" when the request succeeded (a 2xx answer, or a file that was read); otherwise the HTTP
  // status line ("HTTP/1.1 404 Not Found"), curl's own error ("Couldn't connect to server",
  // "Timeout was reached"...), "body too large" or "disposed".
  const std::string& Error() const { return error_; }
  // The HTTP status, 0 when there was none.
  long Status() const { return status_; }
  // The body, also of an error answer; empty when the transfer itself failed.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::string& Url() const { return url_; }
  const HttpOptions& Options() const { return options_; }

  // Stops a running request (its transfer lets go within half a second) and drops its body; it is
  // then Done with the error "disposed" and delivers nothing more. Safe to call twice.
  void Dispose();
  // For routines: co_await request->UntilDone();
  WaitUntil UntilDone() const;

 private:
  friend class HttpClient;
  friend class FetchClient;
  friend std::shared_ptr<HttpRequest> HttpGet(const std::string& url, HttpOptions options);
  friend std::shared_ptr<HttpRequest> HttpPost(const std::string& url, std::string body, std::string contentType,
                                               HttpOptions options);

  struct Result {
    std::string error;
    long status = 0;
    std::vector<uint8_t> bytes;
    int64_t micros = 0;
  };

  HttpRequest(std::string url, HttpOptions options) : url_(std::move(url)), options_(std::move(options)) {}
  // Sent with a POST: the body and its Content-Type.
  struct Upload {
    std::string body;
    std::string contentType;
  };
  const std::optional<Upload>& Posted() const { return upload_; }
  // Main thread: takes the result unless the request was disposed meanwhile.
  void Finish(Result result);
  // Any thread.
  bool Disposed() const { return disposed_; }

  const std::string url_;
  const HttpOptions options_;
  std::optional<Upload> upload_;
  std::atomic<bool> disposed_ = false;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
  std::vector<uint8_t> bytes_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

// Starts a GET at once, off the main thread: http:// and https:// (certificates and host names
// verified) or file:// (the game's own packaged files). Redirects are followed to http(s) only.
// Call it on the main thread of a running engine::Runtime; without one the request fails at once.
HttpRequestPtr HttpGet(const std::string& url, HttpOptions options = {});
// The same with a POST of body (not followed to another address: a redirect is an error).
HttpRequestPtr HttpPost(const std::string& url, std::string body, std::string contentType, HttpOptions options = {});
// GETs started whose results have not been posted to the main thread yet (any thread).
size_t HttpInFlight();

}  // namespace engine
