/*
 * Drives a running ContentServer over raw loopback sockets to pin how a request body reaches a
 * registered route, and which client address its handler is told. The /echo handler stores the
 * peer and the body in seen under a mutex and echoes the body, so a test can compare the answer
 * with what the handler got. The server reads its time from ms, so a deadline passes when a test
 * raises ms and calls CheckDeadlines, without real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RawConnection.h"
#include "server/TempFolder.h"
#include "tools/lumo-server/ContentServer.h"

using namespace std::chrono_literals;

namespace {

// A route of its own that echoes what it took, on a server whose timeouts run on the test's clock.
class RequestBodyTest : public ::testing::Test {
 protected:
  RequestBodyTest() { Start({}); }
  // May be called again within a test: the old server is stopped first, and port 0 gives the new
  // one a port of its own, so clients ask Port() for each connection.
  void Start(std::vector<std::string> trustedProxies) {
    if (contentServer) contentServer->Stop();
    folder.Write("00112233445566778899aabbccddeeff", "package");
    server::ContentServer::Options options;
    options.trustedProxies = std::move(trustedProxies);
    options.dir = folder.path;
    options.port = 0;
    options.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms.load())); };
    contentServer = std::make_unique<server::ContentServer>(options, [](std::string_view) {});
    // The last argument bounds the body: the ten bytes "hello worl" pass, while the eleven of
    // "hello world" are answered 413.
    contentServer->AddHandler(
        "POST", "/echo",
        [this](const server::ContentServer::Call& call) {
          std::lock_guard lock(mutex);
          seen.push_back(std::string(call.peer) + " " + std::string(call.body));
          return server::ContentServer::Reply{201, std::string(call.body), "text/plain"};
        },
        10);
    EXPECT_TRUE(contentServer->Start());
  }

  std::string Exchange(const std::string& request) {
    RawConnection client(contentServer->Port(), 5s);
    client.Send(request);
    return client.ReadAll();
  }
  // Sending returns before the server has read anything, so this polls its count of requests in
  // progress. Without the wait both halves of a split body could arrive together and the split
  // would go untested. The limit of 10 s is real time, since ms stands still.
  bool ReceivingOne() {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
      if (contentServer->Count().receiving == 1) return true;
      std::this_thread::yield();
    }
    return false;
  }

  TempFolder folder;
  std::atomic<int64_t> ms = 0;
  std::mutex mutex;
  std::vector<std::string> seen;
  // Declared last so that it is destroyed first: its clock and its handler use ms, mutex and seen
  // through this.
  std::unique_ptr<server::ContentServer> contentServer;
};

// The body comes whole to its route however it arrives, within its limit and the head's time; a
// body of unknown length or over the limit is refused before it is kept.
TEST_F(RequestBodyTest, ARouteThatTakesABodyGetsItWholeAndBounded) {
  RawConnection split(contentServer->Port(), 5s);
  ASSERT_TRUE(split.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nhell"));
  ASSERT_TRUE(ReceivingOne());
  // One write carries the six missing bytes, "o worl", and straight after them the next request.
  // Reading too far would swallow the "GET"; the close asked for in the second request lets
  // ReadAll come to an end.
  ASSERT_TRUE(
      split.Send("o worlGET /lumo_es/assets_network/00112233445566778899aabbccddeeff HTTP/1.1\r\n"
                 "Host: a\r\nConnection: close\r\n\r\n"));
  std::string answers = split.ReadAll();
  EXPECT_TRUE(answers.starts_with("HTTP/1.1 201 ")) << answers.substr(0, 100);
  EXPECT_NE(answers.find("\r\n\r\nhello worl"), std::string::npos) << "exactly its length is the body";
  EXPECT_NE(answers.find("\r\n\r\npackage"), std::string::npos) << "the bytes after it are the next request";
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, std::vector<std::string>{"127.0.0.1 hello worl"});
  }

  // In order: one byte over the route's limit, a body with no declared length, a body for a path
  // that takes none, and a method the route was not added for.
  const std::pair<std::string, std::string> refusals[] = {
      {"POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 11\r\n\r\nhello world", "413"},
      {"POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "411"},
      {"POST /lumo_es/assets_network/00112233445566778899aabbccddeeff HTTP/1.1\r\nHost: a\r\n"
       "Content-Length: 5\r\n\r\nhello",
       "413"},
      {"GET /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "405"},
  };
  for (const auto& [request, status] : refusals) {
    std::string answer = Exchange(request);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + status + " ")) << request << " -> " << answer.substr(0, 60);
  }

  RawConnection slow(contentServer->Port(), 5s);
  ASSERT_TRUE(slow.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nhell"));
  ASSERT_TRUE(ReceivingOne());
  // Half the body has arrived and the clock jumps 10.5 s at once; the explicit check then ends the
  // request with 408.
  ms += 10'500;
  contentServer->CheckDeadlines();
  std::string late = slow.ReadAll();
  EXPECT_TRUE(late.starts_with("HTTP/1.1 408 ")) << "a body takes no longer than a head: " << late.substr(0, 60);
}

// The address a handler is given: the connection's, or behind a proxy that is trusted, the one it
// appended; an X-Forwarded-For from anyone else, or what lies left of the trusted hops, is no one's
// word.
TEST_F(RequestBodyTest, BehindATrustedProxyTheClientIsTheAddressItForwards) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "127.0.0.1"},
      {"X-Forwarded-For: 203.0.113.5\r\n", "203.0.113.5"},
      {"X-Forwarded-For: 198.51.100.1, 203.0.113.5\r\n", "203.0.113.5"},  // the left one may be forged
      {"X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 2001:db8::7, 127.0.0.1\r\n", "2001:db8::7"},
      {"X-Forwarded-For: not-an-address\r\n", "127.0.0.1"},
  };
  for (bool trusted : {false, true}) {
    Start(trusted ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{});
    for (const auto& [fields, client] : cases) {
      {
        // The lock must be gone before Exchange, because the handler takes the same mutex before
        // it can answer.
        std::lock_guard lock(mutex);
        seen.clear();
      }
      std::string answer =
          Exchange("POST /echo HTTP/1.1\r\nHost: a\r\n" + fields + "Content-Length: 1\r\nConnection: close\r\n\r\nx");
      ASSERT_TRUE(answer.starts_with("HTTP/1.1 201 ")) << answer.substr(0, 60);
      std::lock_guard lock(mutex);
      EXPECT_EQ(seen, std::vector<std::string>{(trusted ? client : "127.0.0.1") + " x"}) << fields;
    }
  }
}

}  // namespace
