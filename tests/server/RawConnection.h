#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

// One client connection on 127.0.0.1, for requests exactly as written. Every wait is bounded by the
// receive time-out, so a server that never answers fails the test instead of hanging it.
class RawConnection {
 public:
  explicit RawConnection(int port, std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    timeval limit{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected_; }
  // False once the server no longer takes what is sent.
  bool Send(std::string_view bytes) {
    return connected_ && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything up to the server's end of the connection, or what came before the time-out.
  std::string ReadAll() {
    std::string bytes;
    char buffer[16384];
    for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
  }
  // One response: its head, then as many bytes as its Content-Length says (none for a HEAD).
  std::string ReadResponse(bool head = false) {
    char buffer[16384];
    while (true) {
      size_t end = pending_.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t length = 0;
        if (size_t at = pending_.find("Content-Length: "); at != std::string::npos && at < end) {
          length = std::stoul(pending_.substr(at + 16));
        }
        if (head || pending_.starts_with("HTTP/1.1 304")) length = 0;
        if (pending_.size() >= end + 4 + length) {
          std::string response = pending_.substr(0, end + 4 + length);
          pending_.erase(0, response.size());
          return response;
        }
      }
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::exchange(pending_, {});
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Whether the server ended the connection: end of stream (or a reset) before the time-out.
  bool Closed() {
    char byte;
    ssize_t n = recv(fd_, &byte, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string pending_;
};
