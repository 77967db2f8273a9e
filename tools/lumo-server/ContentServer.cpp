#include "tools/lumo-server/ContentServer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tools/lumo-server/Tracker.h"
#include "tools/lumo-server/WebSite.h"

namespace server {
namespace {

constexpr std::string_view kPackagePath = "/lumo_es/assets_network/";
constexpr size_t kPackageNameLength = 32;
constexpr const char* kPackageCaching = "public, max-age=31536000, immutable";
// A missing package may be published later: a minute spares the origin a storm of misses without
// hiding a new package for long.
constexpr const char* kMissCaching = "public, max-age=60";

// The package name in a request path: exactly 32 lowercase hex digits after the package path and
// nothing else (no query, no escapes, no further segment), so a request only ever names a file
// directly inside the folder.
std::optional<std::string> PackageName(std::string_view path) {
  if (!path.starts_with(kPackagePath)) return std::nullopt;
  std::string_view name = path.substr(kPackagePath.size());
  auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (name.size() != kPackageNameLength || !std::all_of(name.begin(), name.end(), isHexDigit)) return std::nullopt;
  return std::string(name);
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

enum class Comparison { Weak, Strong };

// Whether the fields `name` hold "*" or a list of entity tags one of which is etag. Compared weakly,
// a W/ prefix does not matter; strongly, a weak tag matches nothing.
bool Lists(const HttpRequest& request, std::string_view name, std::string_view etag, Comparison comparison) {
  for (const HeaderField& field : request.headers) {
    if (!EqualsIgnoringCase(field.name, name)) continue;
    std::string_view tags = field.value;
    while (!tags.empty()) {
      size_t comma = tags.find(',');
      std::string_view tag = Trimmed(tags.substr(0, comma));
      tags = comma == std::string_view::npos ? std::string_view() : tags.substr(comma + 1);
      if (tag.starts_with("W/")) {
        if (comparison == Comparison::Strong) continue;
        tag.remove_prefix(2);
      }
      if (tag == "*" || tag == etag) return true;
    }
  }
  return false;
}

// Appends the text as it came, with the bytes that could break a log line escaped as %XX.
void AppendPrintable(std::string& line, std::string_view text) {
  auto printable = [](unsigned char c) { return c > ' ' && c < 0x7f; };
  while (!text.empty()) {
    size_t run = std::find_if_not(text.begin(), text.end(), printable) - text.begin();
    line.append(text.substr(0, run));
    if (run == text.size()) return;
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(text[run]));
    line.append(escaped);
    text.remove_prefix(run + 1);
  }
}

bool IsAddress(const std::string& text) {
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

HttpResponse NotAllowed(std::string allow) {
  HttpResponse response = HttpResponse::Empty(405);
  response.headers.emplace_back("Allow", std::move(allow));
  return response;
}

}  // namespace

ContentServer::ContentServer(Options options, LineSink log)
    : options_(std::move(options)), log_(std::move(log)), cache_(options_.dir) {
  if (options_.tracker)
    AddGetHandler("/tracker/", [tracker = options_.tracker](std::string_view target) {
      Tracker::Answer answer = tracker->Handle(target);
      return Reply{answer.httpStatus, std::move(answer.body)};
    });
}

ContentServer::~ContentServer() { Stop(); }

void ContentServer::AddHandler(std::string method, std::string prefix, CallHandler handler, size_t maxBody) {
  routes_.push_back({std::move(method), std::move(prefix), std::move(handler), maxBody});
}

void ContentServer::AddGetHandler(std::string prefix, TargetHandler handler) {
  AddHandler("GET", std::move(prefix),
             [handler = std::move(handler)](const Call& call) { return handler(call.target); });
}

void ContentServer::KeepOutOfLog(std::string prefix) { secretPrefixes_.push_back(std::move(prefix)); }

std::string ContentServer::ClientOf(const HttpRequest& request) const {
  auto trusted = [this](const std::string& address) {
    return std::find(options_.trustedProxies.begin(), options_.trustedProxies.end(), address) !=
           options_.trustedProxies.end();
  };
  std::string peer(request.peer);
  if (!trusted(peer)) return peer;
  // Each proxy appends the address it took the request from: read from the right, the first that
  // is not a trusted proxy is the client; what lies left of it anyone may have written.
  std::vector<std::string> hops;
  for (const HeaderField& field : request.headers) {
    if (!EqualsIgnoringCase(field.name, "X-Forwarded-For")) continue;
    std::string_view list = field.value;
    while (!list.empty()) {
      size_t comma = list.find(',');
      hops.emplace_back(Trimmed(list.substr(0, comma)));
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
  }
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    if (!IsAddress(*hop)) return peer;
    if (!trusted(*hop)) return *hop;
  }
  return peer;
}

const ContentServer::Route* ContentServer::RouteOf(const HttpRequest& request) const {
  for (const Route& route : routes_)
    if (request.method == route.method && request.path.starts_with(route.prefix)) return &route;
  return nullptr;
}

bool ContentServer::Start() {
  HttpServer::Options http;
  http.host = options_.host;
  http.port = options_.port;
  http.maxConnections = options_.maxConnections;
  http.loops = options_.loops;
  http.limits = options_.limits;
  http.timeouts = options_.timeouts;
  http.now = options_.now;
  http.bodyLimit = [this](const HttpRequest& request) {
    const Route* route = RouteOf(request);
    return route ? route->maxBody : 0;
  };
  http_ = std::make_unique<HttpServer>(
      std::move(http), [this](const HttpRequest& request) { return Respond(request); },
      [this](const HttpServer::Exchange& exchange) { LogExchange(exchange); });
  if (http_->Start()) return true;
  http_.reset();
  return false;
}

void ContentServer::Stop() {
  if (http_) http_->Stop();
  http_.reset();
}

void ContentServer::CheckDeadlines() {
  if (http_) http_->CheckDeadlines();
}

HttpResponse ContentServer::Respond(const HttpRequest& request) {
  bool head = request.method == "HEAD";
  if (const Route* route = RouteOf(request)) {
    HttpResponse response;
    response.deferred = [handler = &route->handler, target = std::string(request.path), peer = ClientOf(request),
                         body = std::string(request.body)] {
      Reply reply = (*handler)({target, peer, body});
      HttpResponse answer = HttpResponse::Text(reply.status, std::move(reply.body), std::move(reply.contentType));
      for (auto& field : reply.headers) answer.headers.push_back(std::move(field));
      answer.headers.emplace_back("Cache-Control", "no-store");
      return answer;
    };
    return response;
  }
  std::string allowed;
  for (const Route& route : routes_)
    if (request.path.starts_with(route.prefix) && allowed.find(route.method) == std::string::npos)
      allowed += (allowed.empty() ? "" : ", ") + route.method;
  if (!allowed.empty()) return NotAllowed(allowed);
  if (request.method != "GET" && !head) return NotAllowed("GET, HEAD");

  std::optional<std::string> name = PackageName(request.path);
  if (!name && options_.site) {
    if (auto page = options_.site->Respond(request)) return std::move(*page);
  }
  std::string error;
  std::optional<Package> package = name ? cache_.Get(*name, error) : std::nullopt;
  if (!error.empty()) {
    log_(error);
    HttpResponse response = HttpResponse::Empty(500);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
  }
  if (!package) {
    HttpResponse response = HttpResponse::Empty(404);
    response.headers.emplace_back("Cache-Control", kMissCaching);
    return response;
  }

  HttpResponse response;
  response.headers.emplace_back("ETag", package->etag);
  response.headers.emplace_back("Cache-Control", kPackageCaching);
  // If-Match first: bytes other than those the client holds are not what it asked for.
  if (request.Header("If-Match") && !Lists(request, "If-Match", package->etag, Comparison::Strong)) {
    HttpResponse refused = HttpResponse::Empty(412);
    refused.headers.emplace_back("Cache-Control", "no-store");
    return refused;
  }
  if (Lists(request, "If-None-Match", package->etag, Comparison::Weak)) {
    response.status = 304;
    response.noContentLength = true;
    return response;
  }
  const uint64_t size = package->file->Size();
  response.file = std::move(package->file);
  response.length = size;
  response.omitBody = head;
  response.headers.emplace_back("Accept-Ranges", "bytes");

  // A range is taken only for GET, and only while If-Range (an entity tag, compared strongly) still
  // names these bytes; a date there cannot be checked, since no modification time is given.
  std::optional<std::string_view> range = request.Header("Range");
  std::optional<std::string_view> ifRange = request.Header("If-Range");
  if (range && !head && request.HeaderCount("Range") == 1 && (!ifRange || *ifRange == package->etag)) {
    ByteRange parsed = ParseRange(*range, size);
    if (parsed.kind == ByteRange::Kind::Unsatisfiable) {
      HttpResponse refused = HttpResponse::Empty(416);
      refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      refused.headers.emplace_back("Cache-Control", "no-store");
      return refused;
    }
    if (parsed.kind == ByteRange::Kind::Single) {
      response.status = 206;
      response.offset = parsed.first;
      response.length = parsed.last - parsed.first + 1;
      response.headers.emplace_back("Content-Range", "bytes " + std::to_string(parsed.first) + "-" +
                                                         std::to_string(parsed.last) + "/" + std::to_string(size));
    }
  }
  response.headers.emplace_back("Content-Type", "application/zip");
  return response;
}

void ContentServer::LogExchange(const HttpServer::Exchange& exchange) {
  std::string_view target = exchange.target;
  std::string_view shown = target;  // a secret's prefix only
  for (const std::string& prefix : secretPrefixes_)
    if (target.starts_with(prefix) && target.size() > prefix.size()) shown = prefix;
  std::string line;
  line.reserve(exchange.method.size() + shown.size() + 64);
  AppendPrintable(line, exchange.method);
  line += ' ';
  AppendPrintable(line, shown);
  if (shown.size() != target.size()) line += "***";
  line.append(" ").append(std::to_string(exchange.status)).append(" ").append(std::to_string(exchange.bytes));
  line.append(" bytes ").append(std::to_string(exchange.took.count())).append(" us");
  log_(line);
}

}  // namespace server
