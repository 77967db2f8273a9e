#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/RawConnection.h"
#include "server/TempFolder.h"
#include "tools/lumo-server/ContentServer.h"

namespace {

using namespace std::chrono_literals;

const std::string kName = "0123456789abcdef0123456789abcdef";
const std::string kPath = "/lumo_es/assets_network/" + kName;
const size_t kPackageSize = 70 * 1024;

// A clock the test moves by hand: a server on it never times a client out by itself.
struct ManualClock {
  std::atomic<int64_t> ms = 0;
  std::chrono::steady_clock::time_point Now() const {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms.load()));
  }
};

// A server on a free port of 127.0.0.1 for a folder that holds one package, the same bytes under
// other names, and a folder named like a package. Its timeouts run on a clock of the test's.
class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write(kName, package);
    folder.Write(kName + ".zip", package);
    folder.Write("notes.txt", package);
    folder.Write("fedcba9876543210fedcba9876543210/" + kName, package);
    StartServer({});
  }

  void StartServer(server::ContentServer::Options options) {
    options.dir = folder.path;
    options.port = 0;
    options.now = [this] { return clock.Now(); };
    contentServer.reset();
    contentServer = std::make_unique<server::ContentServer>(std::move(options), [this](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
      logged.notify_all();
    });
    for (auto& [prefix, handler] : handlers) contentServer->AddGetHandler(prefix, handler);
    ASSERT_TRUE(contentServer->Start());
  }

  // Moves the server's clock on and has it look at its deadlines.
  void Advance(std::chrono::milliseconds by) {
    clock.ms += by.count();
    contentServer->CheckDeadlines();
  }

  httplib::Client Client() const { return httplib::Client("127.0.0.1", contentServer->Port()); }

  // Sends the request exactly as written and returns the whole response (the server closes it).
  std::string Raw(const std::string& request) const {
    RawConnection connection(contentServer->Port());
    if (!connection.Send(request)) return "";
    return connection.ReadAll();
  }
  std::string RawGet(const std::string& target, const std::string& fields = "") const {
    return Raw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "Connection: close\r\n\r\n");
  }

  // Waits until the server's connections are as asked; false if that does not happen in time.
  template <typename Predicate>
  bool ConnectionsBecome(Predicate predicate, std::chrono::milliseconds within = 10s) const {
    auto until = std::chrono::steady_clock::now() + within;
    while (!predicate(contentServer->Count())) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }
  bool OpenConnectionsReach(size_t count) const {
    return ConnectionsBecome([&](auto) { return contentServer->OpenConnections() >= count; });
  }

  // The log lines, once there are count of them: the server logs a request after its response.
  std::vector<std::string> Lines(size_t count) {
    std::unique_lock lock(mutex);
    logged.wait_for(lock, std::chrono::seconds(5), [&] { return lines.size() >= count; });
    return lines;
  }

  const std::string package = SomeBytes(kPackageSize, 1);
  TempFolder folder;
  ManualClock clock;
  std::vector<std::pair<std::string, server::ContentServer::TargetHandler>> handlers;
  std::mutex mutex;
  std::condition_variable logged;
  std::vector<std::string> lines;
  // Last, so that it stops before what its log writes to goes away.
  std::unique_ptr<server::ContentServer> contentServer;
};

std::string Body(const std::string& response) {
  size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

TEST_F(ContentServerTest, ServesAPackageWithHeadersForACdn) {
  auto client = Client();
  auto get = client.Get(kPath);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_TRUE(get->body == package) << get->body.size() << " bytes";
  EXPECT_EQ(get->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(get->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  std::string etag = get->get_header_value("ETag");
  EXPECT_TRUE(std::regex_match(etag, std::regex("\"[0-9a-f]+\""))) << etag;

  auto head = client.Head(kPath);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->body, "");
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kPackageSize));
  EXPECT_EQ(head->get_header_value("ETag"), etag);

  auto range = client.Get(kPath, {{"Range", "bytes=10-19"}});
  ASSERT_TRUE(range);
  EXPECT_EQ(range->status, 206);
  EXPECT_EQ(range->body, package.substr(10, 10));

  // Every answer is dated by the wall clock, to the second.
  std::string date = get->get_header_value("Date");
  tm parsed{};
  ASSERT_NE(strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed), nullptr) << date;
  EXPECT_LE(std::abs(timegm(&parsed) - time(nullptr)), 5) << date;
  EXPECT_NE(Raw("GET / HTTP/1.1\r\n\r\n").find("\r\nDate: "), std::string::npos) << "a refusal too";

  std::string later = Raw("GET " + kPath + " HTTP/1.2\r\nHost: a\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(later.starts_with("HTTP/1.1 200 ")) << "a later HTTP/1 is answered as 1.1";
  EXPECT_TRUE(Body(later) == package);
}

// If-Match is compared strongly and comes first (412); a matching If-None-Match is 304.
TEST_F(ContentServerTest, AnswersConditionalRequests) {
  auto client = Client();
  std::string etag = client.Get(kPath)->get_header_value("ETag");
  struct Case {
    httplib::Headers fields;
    int status;
  };
  const Case kCases[] = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "W/" + etag}}, 304},
      {{{"If-None-Match", "\"stale\", " + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"stale\""}}, 200},
      {{{"If-None-Match", ""}}, 200},
      {{{"If-Match", etag}}, 200},
      {{{"If-Match", "\"other\", " + etag}}, 200},
      {{{"If-Match", "*"}}, 200},
      {{{"If-Match", "\"other\""}}, 412},
      {{{"If-Match", "W/" + etag}}, 412},
      {{{"If-Match", "\"other\""}, {"If-None-Match", etag}}, 412},
      {{{"If-Match", etag}, {"If-None-Match", etag}}, 304},
      {{{"If-Match", "\"other\""}, {"Range", "bytes=0-9"}}, 412},
  };
  for (const auto& [fields, status] : kCases) {
    std::string named = fields.begin()->first + ": " + fields.begin()->second;
    auto result = client.Get(kPath, fields);
    ASSERT_TRUE(result) << named;
    EXPECT_EQ(result->status, status) << named;
    if (status == 412) {
      EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store") << named;
    }
    if (status != 304) continue;
    EXPECT_EQ(result->body, "");
    EXPECT_FALSE(result->has_header("Content-Length"));
    EXPECT_EQ(result->get_header_value("ETag"), etag);
    EXPECT_EQ(result->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  }
  auto missing = client.Get("/lumo_es/assets_network/0123456789abcdef0123456789abcde0", {{"If-Match", "*"}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404) << "no precondition on what is not there";
}

TEST_F(ContentServerTest, ServesARebuiltPackageAfresh) {
  auto client = Client();
  auto before = client.Get(kPath);
  const std::string rebuilt = SomeBytes(kPackageSize + 1, 2);
  folder.Write(kName, rebuilt);
  auto after = client.Get(kPath);
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(after->body == rebuilt);
  EXPECT_NE(after->get_header_value("ETag"), before->get_header_value("ETag"));
}

// Only the exact form names a package: anything else is 404, whatever a lenient decoder would make
// of it, with a short caching time.
TEST_F(ContentServerTest, EveryOtherPathIsNotFound) {
  const std::string kPrefix = "/lumo_es/assets_network/";
  const std::string kTargets[] = {
      kPrefix + "0123456789abcdef0123456789abcde0",  // a valid name, no such file
      kPrefix + "fedcba9876543210fedcba9876543210",  // a folder named like a package
      kPrefix + kName.substr(1),                     // 31 digits
      kPrefix + kName + "0",                         // 33 digits
      kPrefix + "0123456789ABCDEF0123456789ABCDEF",
      kPrefix + kName + "/",
      kPrefix + kName + ".zip",
      kPrefix + "notes.txt",
      kPrefix + kName + "?v=1",
      kPrefix + "%30123456789abcdef0123456789abcde",  // an escaped digit
      kPrefix + "fedcba9876543210fedcba9876543210/" + kName,
      kPrefix + "fedcba9876543210fedcba9876543210%2F" + kName,
      kPrefix + "../" + kName,
      kPrefix + "%2e%2e/%2e%2e/etc/passwd",
      kPrefix + "../x",
      kPrefix + "./" + kName,
      "/lumo_es/assets_network//" + kName,
      "/lumo_es/x/../assets_network/" + kName,
      "/LUMO_ES/assets_network/" + kName,
      "/lumo_es/assets_network%2F" + kName,
      "/" + kName,
      kPrefix,
      "/",
  };
  for (const auto& target : kTargets) {
    std::string response = RawGet(target);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 404 ")) << target << "\n" << response.substr(0, 200);
    EXPECT_NE(response.find("Cache-Control: public, max-age=60\r\n"), std::string::npos) << target;
  }
  EXPECT_TRUE(RawGet(kPath).starts_with("HTTP/1.1 200 ")) << "the form itself";
}

TEST_F(ContentServerTest, ServesOnlyGetAndHead) {
  auto client = Client();
  const httplib::Result kResults[] = {
      client.Post(kPath, "", "text/plain"),
      client.Put(kPath, "", "text/plain"),
      client.Delete(kPath),
      client.Options(kPath),
  };
  for (const auto& result : kResults) {
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 405);
    EXPECT_EQ(result->get_header_value("Allow"), "GET, HEAD");
  }
  auto upload = client.Post(kPath, std::string(1 << 20, 'x'), "application/zip");
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 413) << "a body is refused before it is buffered";
}

TEST_F(ContentServerTest, LogsOneLinePerRequest) {
  auto client = Client();
  client.Get(kPath);
  client.Head(kPath);
  client.Get(kPath, {{"If-None-Match", "*"}});
  client.Get("/nothing");
  RawGet("/a\x1b[2Jb");
  auto lines = Lines(5);
  ASSERT_EQ(lines.size(), 5u);
  const std::string kExpected[] = {
      "GET " + kPath + " 200 " + std::to_string(kPackageSize) + " bytes [0-9]+ us",
      "HEAD " + kPath + " 200 0 bytes [0-9]+ us",
      "GET " + kPath + " 304 0 bytes [0-9]+ us",
      "GET /nothing 404 0 bytes [0-9]+ us",
      "GET /a%1B\\[2Jb 400 0 bytes [0-9]+ us",  // refused, and no byte that could break the log line
  };
  // Connections are served by several loops, so a line may come before the one of a request sent
  // earlier: each request has its line, in any order.
  for (const std::string& expected : kExpected)
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return std::regex_match(line, std::regex(expected)); }),
              1)
        << expected;
}

// Two servers on one port would share its requests, each from its own folder.
TEST_F(ContentServerTest, APortInUseIsRefused) {
  server::ContentServer second({.dir = folder.path, .port = contentServer->Port()}, [](std::string_view) {});
  EXPECT_FALSE(second.Start());
}

TEST_F(ContentServerTest, ARangeIsClampedToThePackageOrRefused) {
  const std::string size = std::to_string(kPackageSize);
  struct Case {
    std::string range;
    std::string status;
    std::string contentRange;  // empty: none
    size_t first, length;
  };
  const Case kCases[] = {
      {"bytes=0-3000000", "206", "bytes 0-" + std::to_string(kPackageSize - 1) + "/" + size, 0, kPackageSize},
      {"bytes=71000-", "206", "bytes 71000-" + std::to_string(kPackageSize - 1) + "/" + size, 71000, 680},
      {"bytes=-16", "206", "bytes 71664-71679/" + size, kPackageSize - 16, 16},
      {"bytes=71680-", "416", "bytes */" + size, 0, 0},
      {"bytes=99999999999999999999999-", "416", "bytes */" + size, 0, 0},
      {"bytes=-0", "416", "bytes */" + size, 0, 0},
      {"bytes=0-1,5-6", "200", "", 0, kPackageSize},  // several: the whole package serves them
      {"bytes=9-3", "200", "", 0, kPackageSize},
  };
  for (const auto& [range, status, contentRange, first, length] : kCases) {
    std::string response = RawGet(kPath, "Range: " + range + "\r\n");
    EXPECT_TRUE(response.starts_with("HTTP/1.1 " + status + " ")) << range << "\n" << response.substr(0, 200);
    EXPECT_NE(response.find("\r\nContent-Length: " + std::to_string(length) + "\r\n"), std::string::npos) << range;
    EXPECT_EQ(response.find("Content-Range: ") == std::string::npos, contentRange.empty()) << range;
    if (!contentRange.empty()) {
      EXPECT_NE(response.find("Content-Range: " + contentRange + "\r\n"), std::string::npos) << range;
    }
    EXPECT_TRUE(Body(response) == package.substr(first, length)) << range << ": " << Body(response).size() << " bytes";
  }

  std::string etag = Client().Get(kPath)->get_header_value("ETag");
  auto current = Client().Get(kPath, {{"Range", "bytes=0-9"}, {"If-Range", etag}});
  auto stale = Client().Get(kPath, {{"Range", "bytes=0-9"}, {"If-Range", "\"stale\""}});
  auto head = Client().Head(kPath, {{"Range", "bytes=0-9"}});
  ASSERT_TRUE(current && stale && head);
  EXPECT_EQ(current->status, 206);
  EXPECT_EQ(stale->status, 200) << "a range of other bytes than these is not sent";
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kPackageSize));
}

// A head that breaks a limit is refused as soon as it does, and the connection ends: a client
// streaming header lines without end costs the server no more than one head's worth.
TEST_F(ContentServerTest, RefusesAHeadPastItsLimitsAndCloses) {
  struct Case {
    std::string bytes;
    std::string status;
  };
  const Case kCases[] = {
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n", "414"},
      {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(20000, 'b'), "431"},
      {"GET / HTTP/1.1\r\nHost: a\r\n" + std::string(20000, 'c'), "431"},
  };
  for (const auto& [bytes, status] : kCases) {
    RawConnection connection(contentServer->Port());
    connection.Send(bytes);
    std::string response = connection.ReadAll();
    EXPECT_TRUE(response.starts_with("HTTP/1.1 " + status + " ")) << response.substr(0, 100);
    EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
  }

  RawConnection endless(contentServer->Port());
  ASSERT_TRUE(endless.Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\n"));
  size_t sent = 0;
  for (int i = 0; i < 101 && endless.Send("X-Line-" + std::to_string(i) + ": 1\r\n"); ++i) sent = i + 1;
  EXPECT_EQ(sent, 101u) << "the server took every line up to the count";
  std::string response = endless.ReadAll();
  EXPECT_TRUE(response.starts_with("HTTP/1.1 431 ")) << response.substr(0, 100);
  // What it still sends after the refusal is read and dropped for a moment, then the connection goes.
  for (int i = 0; i < 1000; ++i) endless.Send(std::string(1024, 'x') + "\r\n");
  ASSERT_TRUE(ConnectionsBecome([](auto count) { return count.closing == 1; }));
  Advance(3s);
  EXPECT_TRUE(ConnectionsBecome([this](auto) { return contentServer->OpenConnections() == 0; }));
}

TEST_F(ContentServerTest, RefusesABodyAndEveryMalformedRequest) {
  struct Case {
    std::string request;
    std::string status;
  };
  const Case kCases[] = {
      {"GET " + kPath + " HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello", "413"},
      {"GET " + kPath + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "413"},
      {"GET " + kPath + " HTTP/1.1\r\n\r\n", "400"},
      {"GET " + kPath + " HTTP/3.0\r\nHost: a\r\n\r\n", "505"},
      {"\x16\x03\x01\x02\x01\x01\x02\x01\xfc\x03\x03\r\n\r\n", "400"},  // TLS on the plain port
  };
  for (const auto& [request, status] : kCases) {
    std::string response = Raw(request);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 " + status + " ")) << request << "\n" << response.substr(0, 100);
  }
}

TEST_F(ContentServerTest, AnswersPipelinedRequestsInOrder) {
  RawConnection connection(contentServer->Port());
  ASSERT_TRUE(connection.Send("HEAD " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\nGET /nothing HTTP/1.1\r\nHost: a\r\n\r\n" +
                              "GET " + kPath + " HTTP/1.1\r\nHost: a\r\nRange: bytes=0-4\r\n\r\n"));
  EXPECT_TRUE(connection.ReadResponse(true).starts_with("HTTP/1.1 200 "));
  EXPECT_TRUE(connection.ReadResponse().starts_with("HTTP/1.1 404 "));
  std::string range = connection.ReadResponse();
  EXPECT_TRUE(range.starts_with("HTTP/1.1 206 "));
  EXPECT_EQ(Body(range), package.substr(0, 5));
  ASSERT_TRUE(connection.Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_TRUE(Body(connection.ReadResponse()) == package) << "the connection is kept alive";
}

// An HTTP/1.0 client keeps its connection only when it asks to, and is told so.
TEST_F(ContentServerTest, KeepsAnHttp10ConnectionOnlyWhenAsked) {
  RawConnection kept(contentServer->Port());
  ASSERT_TRUE(kept.Send("GET " + kPath + " HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
  std::string first = kept.ReadResponse();
  EXPECT_NE(first.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << first.substr(0, 300);
  EXPECT_TRUE(Body(first) == package);
  ASSERT_TRUE(kept.Send("HEAD " + kPath + " HTTP/1.0\r\n\r\n"));
  std::string second = kept.ReadResponse(true);
  EXPECT_TRUE(second.starts_with("HTTP/1.1 200 ")) << second.substr(0, 100);
  EXPECT_NE(second.find("\r\nConnection: close\r\n"), std::string::npos);
  EXPECT_TRUE(kept.Closed());
}

// Each request head has its own deadline from its first byte; a connection with no request under
// way is closed quietly after its idle time, and one whose client takes nothing of the answer after
// its send time.
TEST_F(ContentServerTest, ClientsThatTakeTooLongAreClosed) {
  // The two the server must close wait longer for it: a loaded machine may be slow to get there.
  RawConnection slowHead(contentServer->Port(), 5s), idle(contentServer->Port(), 5s), inTime(contentServer->Port());
  ASSERT_TRUE(slowHead.Send("GET " + kPath + " HTTP/1.1\r\n"));
  ASSERT_TRUE(inTime.Send("GET " + kPath + " HTTP/1.1\r\n"));
  ASSERT_TRUE(ConnectionsBecome([](auto count) { return count.receiving == 2 && count.waiting == 1; }));
  Advance(9s);
  ASSERT_TRUE(slowHead.Send("Host: a\r\n"));
  ASSERT_TRUE(inTime.Send("Host: a\r\n\r\n"));
  EXPECT_TRUE(Body(inTime.ReadResponse()) == package) << "a head complete within its time is served";
  ASSERT_TRUE(ConnectionsBecome([](auto count) { return count.waiting == 2; }));
  Advance(1500ms);

  std::string refused = slowHead.ReadAll();
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 408 ")) << refused.substr(0, 100);
  EXPECT_NE(refused.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(idle.Closed());
  EXPECT_EQ(idle.ReadAll(), "") << "nothing is said to a connection that asked nothing";
  EXPECT_FALSE(inTime.Closed()) << "its idle time began with its answer";
  Advance(9s);
  bool closed = false;
  for (int wait = 0; wait < 5 && !closed; ++wait) closed = inTime.Closed();
  EXPECT_TRUE(closed);

  // A package larger than the sockets hold, to a client that reads none of it.
  folder.Write("ffffffffffffffffffffffffffffffff", SomeBytes(32 << 20, 3));
  RawConnection stalled(contentServer->Port());
  ASSERT_TRUE(stalled.Send("GET /lumo_es/assets_network/ffffffffffffffffffffffffffffffff HTTP/1.1\r\nHost: a\r\n\r\n"));
  ASSERT_TRUE(ConnectionsBecome([](auto count) { return count.answering == 1; }));
  // Its time runs from the last byte it took, and the sockets fill at the server's own pace: the
  // clock moves on until they are full and the time is up.
  closed = false;
  for (int round = 0; round < 10 && !closed; ++round) {
    Advance(11s);
    closed = ConnectionsBecome([this](auto) { return contentServer->OpenConnections() == 0; }, 200ms);
  }
  EXPECT_TRUE(closed);
}

// The bytes go out from the file itself: a file cut short on the way ends its answer's connection,
// since the length announced can no longer be kept.
TEST_F(ContentServerTest, APackageCutShortOnTheWayEndsItsConnection) {
  const std::string name = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";
  folder.Write(name, SomeBytes(32 << 20, 5));
  RawConnection client(contentServer->Port());
  ASSERT_TRUE(client.Send("GET /lumo_es/assets_network/" + name + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  ASSERT_TRUE(ConnectionsBecome([](auto count) { return count.answering == 1; }));
  std::filesystem::resize_file(folder.path / name, 1000);
  std::string received = client.ReadAll();
  EXPECT_TRUE(received.starts_with("HTTP/1.1 200 ")) << received.substr(0, 100);
  EXPECT_LT(received.size(), size_t{32} << 20);
  EXPECT_TRUE(ConnectionsBecome([this](auto) { return contentServer->OpenConnections() == 0; }));
}

// Slowloris: thousands of connections that dribble a head, or say nothing, hold no thread; a normal
// client is answered at once, on a clock that never times them out.
TEST_F(ContentServerTest, ServesANormalClientBesideThousandsOfSlowOnes) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  StartServer({});  // its connection budget follows the raised limit
  // Both ends of each connection are in this process.
  const size_t count = std::min<size_t>(3000, (files.rlim_cur - 200) / 2);
  if (count < 300) GTEST_SKIP() << "too few open files allowed: " << files.rlim_cur;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (size_t i = 0; i < count; ++i) {
    slow.push_back(std::make_unique<RawConnection>(contentServer->Port()));
    ASSERT_TRUE(slow.back()->Connected()) << i;
    if (i % 2 == 0) {
      ASSERT_TRUE(slow.back()->Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\nX-a: b\r\n"));
    }
  }
  ASSERT_TRUE(OpenConnectionsReach(count));
  for (size_t i = 0; i < count; i += 2) ASSERT_TRUE(slow[i]->Send("X-b: c\r\n"));

  RawConnection normal(contentServer->Port(), 1000ms);
  ASSERT_TRUE(normal.Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  std::string response = normal.ReadResponse();
  EXPECT_TRUE(response.starts_with("HTTP/1.1 200 ")) << response.substr(0, 100);
  EXPECT_TRUE(Body(response) == package);
  EXPECT_GE(contentServer->OpenConnections(), count) << "none of the slow ones was dropped for it";
}

// Past the connection cap the connection that has waited longest for a request goes, so a flood of
// slow clients larger than the cap still lets a new client in.
TEST_F(ContentServerTest, PastTheCapTheLongestWaitingConnectionMakesRoom) {
  StartServer({.maxConnections = 40, .loops = 2});
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<RawConnection>(contentServer->Port()));
    slow.back()->Send("GET " + kPath + " HTTP/1.1\r\n");
  }
  ASSERT_TRUE(OpenConnectionsReach(40));
  RawConnection normal(contentServer->Port());
  ASSERT_TRUE(normal.Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_TRUE(Body(normal.ReadResponse()) == package);
  EXPECT_LE(contentServer->OpenConnections(), 40u);
  EXPECT_TRUE(slow.front()->Closed()) << "the first to wait went first";
}

// A name that is a link leads nowhere outside the folder, and only ever to a regular file.
TEST_F(ContentServerTest, ServesRegularFilesOnlyAndNoLinkOutOfTheFolder) {
  TempFolder outside;
  outside.Write("secret", "outside the folder");
  const std::string kPrefix = "/lumo_es/assets_network/";
  const std::string kOut = "00000000000000000000000000000001", kUp = "00000000000000000000000000000002",
                    kEtc = "00000000000000000000000000000003", kIn = "00000000000000000000000000000004",
                    kFifo = "00000000000000000000000000000005", kDir = "00000000000000000000000000000006",
                    kAbsIn = "00000000000000000000000000000007", kAbsBack = "00000000000000000000000000000008",
                    kAbsChain = "00000000000000000000000000000009";
  std::filesystem::create_symlink(outside.path / "secret", folder.path / kOut);
  std::filesystem::create_symlink(folder.path / kName, folder.path / kAbsIn);
  std::filesystem::create_symlink(folder.path / kIn, folder.path / kAbsChain);
  std::filesystem::create_symlink(folder.path.string() + "/../" + outside.path.filename().string() + "/secret",
                                  folder.path / kAbsBack);
  std::filesystem::create_symlink("../" + outside.path.filename().string() + "/secret", folder.path / kUp);
  std::filesystem::create_symlink("/etc/passwd", folder.path / kEtc);
  std::filesystem::create_symlink(kName, folder.path / kIn);
  ASSERT_EQ(mkfifo((folder.path / kFifo).c_str(), 0600), 0);
  std::filesystem::create_directory_symlink("fedcba9876543210fedcba9876543210", folder.path / kDir);
  for (const std::string& name : {kOut, kUp, kEtc, kFifo, kDir, kAbsBack}) {
    std::string response = RawGet(kPrefix + name);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 404 ")) << name << "\n" << response.substr(0, 200);
  }
  // A link that stays inside the folder, relative or absolute, or one leading to another.
  for (const std::string& name : {kIn, kAbsIn, kAbsChain}) {
    std::string inside = RawGet(kPrefix + name);
    EXPECT_TRUE(inside.starts_with("HTTP/1.1 200 ")) << name;
    EXPECT_TRUE(Body(inside) == package) << name;
  }
}

// A folder rebuilt aside and moved in whole is served from then on.
TEST_F(ContentServerTest, ServesAFolderMovedInWhole) {
  ASSERT_TRUE(RawGet(kPath).starts_with("HTTP/1.1 200 "));
  const std::string rebuilt = SomeBytes(1000, 7);
  TempFolder next;
  next.Write(kName, rebuilt);
  std::filesystem::remove_all(folder.path);
  std::filesystem::rename(next.path, folder.path);
  next.path = folder.path;  // removed once, by folder
  EXPECT_TRUE(Body(RawGet(kPath)) == rebuilt);
}

// A handler for a path takes the raw target, query and all, on a thread where it may block.
TEST_F(ContentServerTest, HandsTheTargetsOfARegisteredPathToItsHandler) {
  std::mutex seenMutex;
  std::vector<std::string> seen;
  handlers.emplace_back("/tracker/firstopen/", [&](std::string_view target) {
    std::lock_guard lock(seenMutex);
    seen.emplace_back(target);
    int status = target.find("bad") != std::string_view::npos      ? 400
                 : target.find("broken") != std::string_view::npos ? 1000
                                                                   : 200;
    return server::ContentServer::Reply{status, R"({"status":0,"msg":""})"};
  });
  StartServer({});
  auto client = Client();
  auto accepted = client.Get("/tracker/firstopen/app12?a=1&b=%20x&sign=ab");
  auto refused = client.Get("/tracker/firstopen/bad");
  ASSERT_TRUE(accepted && refused);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(accepted->body, R"({"status":0,"msg":""})");
  EXPECT_EQ(accepted->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(accepted->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(client.Get("/tracker/firstopen/broken")->status, 500) << "a status no client could read";
  auto head = client.Head("/tracker/firstopen/app12?a=1");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);
  EXPECT_EQ(head->get_header_value("Allow"), "GET");
  EXPECT_EQ(client.Get("/tracker/other")->status, 404);
  EXPECT_EQ(client.Get(kPath)->status, 200) << "packages are served beside it";
  std::lock_guard lock(seenMutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"/tracker/firstopen/app12?a=1&b=%20x&sign=ab", "/tracker/firstopen/bad",
                                            "/tracker/firstopen/broken"}));
}

}  // namespace
