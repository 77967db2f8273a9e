#include "tools/lumo-server/ContentServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

#include "tools/lumo-server/ConnectionThreads.h"
#include "tools/lumo-server/Tracker.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kPackagePath = "/lumo_es/assets_network/";
constexpr std::string_view kTrackerPath = "/tracker/";
constexpr size_t kPackageNameLength = 32;
// About the default limit of open files, each connection being one.
constexpr size_t kMaxConnectionThreads = 1024;
// High, so that reconnecting costs nothing measurable; bounded, so that connections waiting past the
// thread cap get their turn.
constexpr size_t kRequestsPerConnection = 1000;
// An idle connection holds its thread, and the library notices a stop only between requests, so
// stopping waits this long for idle connections at most.
constexpr time_t kIdleConnectionSeconds = 2;
constexpr const char* kPackageCaching = "public, max-age=31536000, immutable";
// A missing package may be published later: a minute spares the origin a storm of misses without
// hiding a new package for long.
constexpr const char* kMissCaching = "public, max-age=60";

// The library listens with a backlog of 5: a burst of new connections overflows it, and each
// handshake dropped there costs its client a second. Listening again on the bound socket raises it.
class HttpServer : public httplib::Server {
 public:
  void RaiseBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

// A connection's requests run one after another on one thread, so the start of the current request
// can wait in a thread-local from routing to the logger.
thread_local std::optional<Clock::time_point> requestStart;

// The package name in a request target: exactly 32 lowercase hex digits after the package path and
// nothing else (no query, no escapes, no further segment), so a request only ever names a file
// directly inside the folder.
std::optional<std::string> PackageName(std::string_view target) {
  if (!target.starts_with(kPackagePath)) return std::nullopt;
  std::string_view name = target.substr(kPackagePath.size());
  auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (name.size() != kPackageNameLength || !std::all_of(name.begin(), name.end(), isHexDigit)) return std::nullopt;
  return std::string(name);
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// If-None-Match holds "*" or a list of entity tags, compared weakly (a W/ prefix does not matter).
bool MatchesAny(std::string_view tags, std::string_view etag) {
  while (!tags.empty()) {
    size_t comma = tags.find(',');
    std::string_view tag = Trimmed(tags.substr(0, comma));
    tags = comma == std::string_view::npos ? std::string_view() : tags.substr(comma + 1);
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

// The text as it came, with the bytes that could break a log line escaped as %XX.
std::string Printable(std::string_view text) {
  std::string printable;
  for (unsigned char c : text) {
    if (c > ' ' && c < 0x7f) {
      printable += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      printable += escaped;
    }
  }
  return printable;
}

}  // namespace

ContentServer::ContentServer(Options options, LineSink log)
    : options_(std::move(options)), log_(std::move(log)), cache_(options_.dir, options_.cacheBytes) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start() {
  // The library writes to sockets without MSG_NOSIGNAL: a client hanging up in the middle of a
  // response would raise SIGPIPE, which ends the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto http = std::make_unique<HttpServer>();
  http->new_task_queue = [] { return new ConnectionThreads(kMaxConnectionThreads); };
  http->set_keep_alive_max_count(kRequestsPerConnection);
  http->set_keep_alive_timeout(kIdleConnectionSeconds);
  // The library's default adds SO_REUSEPORT, with which a second server on the same port would bind
  // too and take a share of its requests.
  http->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http->set_tcp_nodelay(true);
  // Nothing is uploaded here: a request body is refused before it is buffered.
  http->set_payload_max_length(0);
  http->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    requestStart = Clock::now();
    if (request.method != "GET" && request.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
    Serve(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  auto notAllowed = [](const httplib::Request&, httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", "GET, HEAD");
  };
  http->Post(".*", notAllowed).Put(".*", notAllowed).Patch(".*", notAllowed).Delete(".*", notAllowed);
  http->Options(".*", notAllowed);
  // The library gives a body-less answer "Content-Length: 0", which a 304 must not carry (a cache
  // refreshing its copy from it could take the 0).
  http->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.status == 304) response.headers.erase("Content-Length");
  });
  http->set_logger(
      [this](const httplib::Request& request, const httplib::Response& response) { LogRequest(request, response); });

  if (options_.port == 0) {
    port_ = http->bind_to_any_port(options_.host);
  } else {
    port_ = http->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ < 0) return false;
  http->RaiseBacklog();
  http_ = std::move(http);
  listenerEnded_ = false;
  listener_ = std::thread([this] {
    http_->listen_after_bind();
    listenerEnded_ = true;
  });
  // stop() does nothing until the accept loop runs.
  while (!http_->is_running() && !listenerEnded_) std::this_thread::yield();
  if (!listenerEnded_) return true;
  Stop();
  return false;
}

void ContentServer::Stop() {
  if (!http_) return;
  http_->stop();
  listener_.join();
  http_.reset();
}

void ContentServer::Serve(const httplib::Request& request, httplib::Response& response) {
  if (options_.tracker && request.target.starts_with(kTrackerPath)) {
    response.set_header("Cache-Control", "no-store");
    if (request.method != "GET") {
      response.status = 405;
      response.set_header("Allow", "GET");
      return;
    }
    Tracker::Answer answer = options_.tracker->Handle(request.target);
    response.status = answer.httpStatus;
    response.set_content(answer.body, "application/json");
    return;
  }
  std::optional<std::string> name = PackageName(request.target);
  std::string error;
  auto package = name ? cache_.Get(*name, error) : nullptr;
  if (!error.empty()) {
    log_(error);
    response.status = 500;
    response.set_header("Cache-Control", "no-store");
    return;
  }
  if (!package) {
    response.status = 404;
    response.set_header("Cache-Control", kMissCaching);
    return;
  }
  response.set_header("ETag", package->etag);
  response.set_header("Cache-Control", kPackageCaching);
  if (MatchesAny(request.get_header_value("If-None-Match"), package->etag)) {
    response.status = 304;
    return;
  }
  // The status is the library's: 200, or 206 for a range. The bytes go out from the cache uncopied.
  response.set_content_provider(package->bytes.size(), "application/zip",
                                [package](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return sink.write(package->bytes.data() + offset, length);
                                });
}

void ContentServer::LogRequest(const httplib::Request& request, const httplib::Response& response) {
  long long micros = 0;
  if (requestStart)
    micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *requestStart).count();
  requestStart.reset();
  uint64_t bytes = 0;
  if (request.method != "HEAD" && response.status != 304) {
    bytes = response.body.empty() ? response.get_header_value<uint64_t>("Content-Length") : response.body.size();
  }
  log_(Printable(request.method) + ' ' + Printable(request.target) + ' ' + std::to_string(response.status) + ' ' +
       std::to_string(bytes) + " bytes " + std::to_string(micros) + " us");
}

}  // namespace server
