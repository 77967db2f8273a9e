#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/lumo-server/HttpRequest.h"

namespace server {

// A file open for reading as the body of answers, closed when the last of them is done. Its bytes go
// from the kernel's page cache to the socket, never through this process's memory.
class OpenFile {
 public:
  OpenFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }
  uint64_t Size() const { return size_; }  // when it was opened

 private:
  const int fd_;
  const uint64_t size_;
};

// One answer. The body is shared, so a package goes out to many clients at once uncopied.
struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Date, Content-Length and Connection
  std::shared_ptr<const std::string> body;
  std::shared_ptr<const OpenFile> file;  // or the body is this file's bytes
  uint64_t offset = 0;                   // the part of the body sent: [offset, offset + length)
  uint64_t length = 0;                   // the Content-Length
  bool omitBody = false;                 // HEAD: the length is announced, no byte of the body goes out
  bool noContentLength = false;          // 304: no length at all, which a cache could take for the body's
  bool close = false;                    // the connection ends after this answer
  // Set: the answer is what this returns, run on the handler threads, for work that may block.
  std::function<HttpResponse()> deferred;

  static HttpResponse Empty(int status);
  static HttpResponse Text(int status, std::string body, std::string contentType);
};

// How long a client may take. A client that runs over is closed (after a 408 when it was midway
// through a request), so a slow or silent client holds a connection and a few KB, never a thread.
struct HttpTimeouts {
  std::chrono::milliseconds idle{10'000};   // from accepting or from the last answer to the next request's first byte
  std::chrono::milliseconds head{10'000};   // from a request's first byte to the end of its head: 408
  std::chrono::milliseconds send{10'000};   // an answer on its way without any byte taken by the client
  std::chrono::milliseconds linger{2'000};  // reading what a refused client still sends before closing, so
                                            // that its answer is not lost to a reset
};

// A small HTTP/1.1 server on epoll: a few event loops share the listening socket and serve any
// number of keep-alive connections each, with every request head bounded in size and in time.
// Requests of one connection are answered in order (pipelining works). A body is taken only where
// bodyLimit allows one, whole and with its length announced; any other is refused (413).
class HttpServer {
 public:
  using Clock = std::chrono::steady_clock;
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;               // 0: any free port
    size_t loops = 0;           // 0: one per processor this process may run on, up to 16
    size_t handlerThreads = 2;  // for deferred answers
    size_t maxDeferred = 1024;  // deferred answers waiting at once; past it, 503
    // Open connections at most, each loop holding its share; 0: from the limit of open files. Past
    // it, the connection waiting longest for a request is closed to make room.
    size_t maxConnections = 0;
    HeadLimits limits;
    HttpTimeouts timeouts;
    // The clock of the deadlines, which a test may move by hand (then CheckDeadlines()).
    std::function<Clock::time_point()> now;
    // The most body bytes the request's route takes, asked once its head came; none, or 0: no body.
    // The body must come within the head's time limit.
    std::function<size_t(const HttpRequest&)> bodyLimit;
  };
  // Answers a parsed request; runs on an event loop, so it must not block.
  using Router = std::function<HttpResponse(const HttpRequest&)>;
  // One exchange, once its answer went out or could not: the request line's method and target (as
  // sent, possibly cut short; "-" when none came), the status and the body bytes sent.
  struct Exchange {
    std::string_view method;
    std::string_view target;
    int status;
    uint64_t bytes;
    std::chrono::microseconds took;
  };
  using Logger = std::function<void(const Exchange&)>;

  HttpServer(Options options, Router router, Logger logger);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the loops; false when the address cannot be bound.
  bool Start();
  // Closes every connection and waits for the loops and handler threads.
  void Stop();
  int Port() const { return port_; }
  // Makes every loop look at its deadlines now.
  void CheckDeadlines();
  size_t OpenConnections() const { return open_.load(); }
  // The open connections by what they do.
  struct Connections {
    size_t waiting;    // for a request, none of it come yet
    size_t receiving;  // a request head, part of it come
    size_t answering;  // deferred, or sending
    size_t closing;    // lingering after a last answer
  };
  Connections Count() const;

  class Loop;
  class Handlers;

 private:
  Loop& NextLoop();
  Loop& RoomiestLoop();

  Options options_;
  Router router_;
  Logger logger_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<size_t> open_ = 0;
  std::atomic<size_t> inPhase_[5] = {};
  std::atomic<size_t> nextLoop_ = 0;
  std::mutex acceptMutex_;
  std::atomic<uint64_t> waitOrder_ = 0;  // connections in the order they began to wait, across loops
  std::unique_ptr<Handlers> handlers_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<std::thread> threads_;
};

}  // namespace server
