#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lumo-server/HttpServer.h"
#include "tools/lumo-server/PackageCache.h"

namespace server {

class Tracker;
class WebSite;

// Serves the level packages of one folder over HTTP: GET or HEAD of /lumo_es/assets_network/
// followed by exactly 32 lowercase hex digits answers the file of that name, with caching headers
// for a CDN (a package's name never moves to other content) and single byte ranges. With a
// tracker, GET of /tracker/... is its answer, never cached. Paths given to AddHandler go to their
// handler; every other path is 404.
class ContentServer {
 public:
  struct Options {
    std::filesystem::path dir;
    std::string host = "127.0.0.1";
    int port = 8642;             // 0: any free port
    Tracker* tracker = nullptr;  // answers GET /tracker/...; none: 404 like any other path
    const WebSite* site = nullptr;  // answers the paths it has a file for (--web)
    size_t maxConnections = 0;   // 0: from the limit of open files
    size_t loops = 0;            // event loops; 0: one per processor, up to 16
    HeadLimits limits;
    HttpTimeouts timeouts;
    std::function<HttpServer::Clock::time_point()> now;  // the clock of the timeouts; steady by default
    // Proxies in front of the server (numeric addresses): for a request that comes through one, the
    // client is the address it appended to X-Forwarded-For. Anyone else's X-Forwarded-For is ignored.
    std::vector<std::string> trustedProxies;
  };
  // Takes each line of the server's log: one per request (method, path, status, bytes,
  // microseconds) and one per file that could not be read. Called from many threads at once.
  using LineSink = std::function<void(std::string_view)>;

  // What a handler answers: a status, a body and any further header fields.
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // One request to a handler: the raw target (path and query as sent, at most a request line long),
  // the client's numeric address (behind a trusted proxy, the one it names) and the body (empty for
  // a route that takes none).
  struct Call {
    std::string_view target;
    std::string_view peer;
    std::string_view body;
  };
  // Runs on the handler threads, so it may block (a database), and may be called from two at once.
  using CallHandler = std::function<Reply(const Call& call)>;
  using TargetHandler = std::function<Reply(std::string_view target)>;

  ContentServer(Options options, LineSink log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Requests of the method whose target starts with prefix (such as "/tracker/firstopen/") go to
  // handler, with a body of at most maxBody bytes (0: none; longer: 413); its answers are never
  // cached. Another method on that prefix is 405. Before Start.
  void AddHandler(std::string method, std::string prefix, CallHandler handler, size_t maxBody = 0);
  void AddGetHandler(std::string prefix, TargetHandler handler);
  // What follows prefix in a target is a secret (a transfer code): the log shows "***" instead.
  // Before Start.
  void KeepOutOfLog(std::string prefix);

  // Binds the address and serves from threads of its own; false when the address cannot be bound.
  bool Start();
  // Stops accepting, ends the open connections and waits for them.
  void Stop();
  // The bound port (the chosen one when the options asked for any).
  int Port() const { return http_ ? http_->Port() : 0; }
  // Makes the server look at its timeouts now: for a clock in the options that a test moves.
  void CheckDeadlines();
  size_t OpenConnections() const { return http_ ? http_->OpenConnections() : 0; }
  HttpServer::Connections Count() const { return http_ ? http_->Count() : HttpServer::Connections{}; }

  // What a request is answered, without the network (a deferred answer runs when sent).
  HttpResponse Respond(const HttpRequest& request);

 private:
  struct Route {
    std::string method;
    std::string prefix;
    CallHandler handler;
    size_t maxBody;
  };
  void LogExchange(const HttpServer::Exchange& exchange);
  const Route* RouteOf(const HttpRequest& request) const;
  std::string ClientOf(const HttpRequest& request) const;

  Options options_;
  LineSink log_;
  PackageCache cache_;
  std::vector<Route> routes_;
  std::vector<std::string> secretPrefixes_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace server
