#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tools/lumo-server/PackageCache.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

class Tracker;

// Serves the level packages of one folder over HTTP: GET or HEAD of /lumo_es/assets_network/
// followed by exactly 32 lowercase hex digits answers the file of that name, with caching headers
// for a CDN (a package's name never moves to other content). With a tracker, GET of /tracker/...
// is its answer, never cached. Every other path is 404.
class ContentServer {
 public:
  struct Options {
    std::filesystem::path dir;
    std::string host = "127.0.0.1";
    int port = 8642;                        // 0: any free port
    size_t cacheBytes = size_t{512} << 20;  // packages kept in memory, at most
    Tracker* tracker = nullptr;             // answers GET /tracker/...; none: 404 like any other path
  };
  // Takes each line of the server's log: one per request (method, path, status, bytes,
  // microseconds) and one per file that could not be read. Called from many threads at once.
  using LineSink = std::function<void(std::string_view)>;

  ContentServer(Options options, LineSink log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Binds the address and serves from a thread of its own; false when the address cannot be bound.
  bool Start();
  // Stops accepting, ends the open connections and waits for them.
  void Stop();
  // The bound port (the chosen one when the options asked for any).
  int Port() const { return port_; }

 private:
  void Serve(const httplib::Request& request, httplib::Response& response);
  void LogRequest(const httplib::Request& request, const httplib::Response& response);

  Options options_;
  LineSink log_;
  PackageCache cache_;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;
  std::atomic<bool> listenerEnded_ = false;
  int port_ = 0;
};

}  // namespace server
