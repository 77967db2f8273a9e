#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A real HTTP server on 127.0.0.1 inside the test process:
//   /body       70 KB of patterned bytes, with a length
//   /chunked    the same bytes, chunked (no length)
//   /redirect   a redirect to /body
//   /redirect-elsewhere  a redirect to the URL SetRedirectTarget gave
//   /status/N   answers status N with the body "nope"
//   /slow       answers "late" once Release() is called; Release also comes with the destructor,
//               so a slow answer never holds up the end of a test
class TestHttpServer {
 public:
  static std::vector<uint8_t> Body() {
    std::vector<uint8_t> bytes(70 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
  }

  TestHttpServer() {
    const auto body = Body();
    const std::string text(body.begin(), body.end());
    server_.Get("/body", [text](const httplib::Request&, httplib::Response& res) {
      res.set_content(text, "application/octet-stream");
    });
    server_.Get("/chunked", [text](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [text](size_t offset, httplib::DataSink& sink) {
        if (offset < text.size()) {
          sink.write(text.data() + offset, std::min<size_t>(8192, text.size() - offset));
        } else {
          sink.done();
        }
        return true;
      });
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/body"); });
    // Answers what came: the method, the Content-Type and the body.
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body, "text/plain");
    });
    server_.Post("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    server_.Get("/redirect-elsewhere", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_redirect(redirectTarget_);
    });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("nope", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(3), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    server_.set_post_routing_handler([this](const httplib::Request&, httplib::Response&) { ++answered_; });
    // One request a connection: a connection kept open by the client would hold up stop().
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 200 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  ~TestHttpServer() {
    Release();
    server_.stop();
    thread_.join();
  }

  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }

  void SetRedirectTarget(std::string url) {
    std::lock_guard lock(mutex_);
    redirectTarget_ = std::move(url);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Answered() const { return answered_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> answered_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::string redirectTarget_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
class RefusingPort {
 public:
  RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(socket_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }

 private:
  int socket_;
  int port_ = 0;
};
