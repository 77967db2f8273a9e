#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "server/TempFolder.h"
#include "tools/lumo-server/ContentServer.h"

namespace {

const std::string kName = "0123456789abcdef0123456789abcdef";
const std::string kPath = "/lumo_es/assets_network/" + kName;
const size_t kPackageSize = 70 * 1024;

// A server on a free port of 127.0.0.1 for a folder that holds one package, the same bytes under
// other names, and a folder named like a package.
class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write(kName, package);
    folder.Write(kName + ".zip", package);
    folder.Write("notes.txt", package);
    folder.Write("fedcba9876543210fedcba9876543210/" + kName, package);
    contentServer = std::make_unique<server::ContentServer>(
        server::ContentServer::Options{.dir = folder.path, .port = 0}, [this](std::string_view line) {
          std::lock_guard lock(mutex);
          lines.emplace_back(line);
          logged.notify_all();
        });
    ASSERT_TRUE(contentServer->Start());
  }

  httplib::Client Client() const { return httplib::Client("127.0.0.1", contentServer->Port()); }

  // Sends the request exactly as written and returns the whole response (the server closes it).
  std::string Raw(const std::string& request) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(contentServer->Port()));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    timeval timeout{0, 500'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return response;
  }
  std::string RawGet(const std::string& target) const {
    return Raw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }

  // The log lines, once there are count of them: the server logs a request after its response.
  std::vector<std::string> Lines(size_t count) {
    std::unique_lock lock(mutex);
    logged.wait_for(lock, std::chrono::seconds(5), [&] { return lines.size() >= count; });
    return lines;
  }

  const std::string package = SomeBytes(kPackageSize, 1);
  TempFolder folder;
  std::mutex mutex;
  std::condition_variable logged;
  std::vector<std::string> lines;
  // Last, so that it stops before what its log writes to goes away.
  std::unique_ptr<server::ContentServer> contentServer;
};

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
}

TEST_F(ContentServerTest, AnswersAMatchingIfNoneMatchWithNotModified) {
  auto client = Client();
  std::string etag = client.Get(kPath)->get_header_value("ETag");
  struct Case {
    std::string ifNoneMatch;
    int status;
  };
  const Case kCases[] = {
      {etag, 304}, {"W/" + etag, 304}, {"\"stale\", " + etag, 304}, {"*", 304}, {"\"stale\"", 200}, {"", 200},
  };
  for (const auto& [ifNoneMatch, status] : kCases) {
    auto result = client.Get(kPath, {{"If-None-Match", ifNoneMatch}});
    ASSERT_TRUE(result) << ifNoneMatch;
    EXPECT_EQ(result->status, status) << ifNoneMatch;
    if (status != 304) continue;
    EXPECT_EQ(result->body, "");
    EXPECT_FALSE(result->has_header("Content-Length"));
    EXPECT_EQ(result->get_header_value("ETag"), etag);
    EXPECT_EQ(result->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  }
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
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(kExpected[i]))) << lines[i];
}

// Two servers on one port would share its requests, each from its own folder.
TEST_F(ContentServerTest, APortInUseIsRefused) {
  server::ContentServer second({.dir = folder.path, .port = contentServer->Port()}, [](std::string_view) {});
  EXPECT_FALSE(second.Start());
}

}  // namespace
