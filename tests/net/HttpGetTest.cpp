/*
 * Runs HttpGet and HttpPost over real sockets against a server inside the test process. Transfers
 * go on in the background, but a request changes to done only while a frame of the runtime runs,
 * so tests pump frames with RunUntilDone and then look at error, status, body and log. The later
 * tests cover how long a request lives: disposing it, losing the runtime under it, and awaiting it
 * from a routine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/net/Http.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
#include "net/TestHttpServer.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

class HttpGetTest : public testing::Test {
 protected:
  // The network is real: frames are paced in real time, a bounded number of them.
  bool RunUntilDone(const HttpRequest& request) {
    // At least 5 ms a frame and 400 frames make a limit of about two seconds. The server's slow
    // path answers by itself only after three, so a test that waits for it must call Release() or
    // set a timeout.
    for (int i = 0; i < 400 && !request.Done(); ++i) {
      runtime->Frame();
      if (!request.Done()) std::this_thread::sleep_for(5ms);
    }
    return request.Done();
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
    // The process id keeps test programs that run side by side from writing over each other's
    // files.
    auto path = std::filesystem::path(testing::TempDir()) / (std::to_string(getpid()) + "-" + name);
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // a request reads it.
    std::ofstream(path, std::ios::binary) << text;
    files_.push_back(path);
    return path;
  }

  void TearDown() override {
    for (auto& file : files_) std::filesystem::remove(file);
  }

  // Optional, so that a test can destroy the runtime and build another. It is declared before the
  // server and therefore destroyed after it.
  std::optional<Runtime> runtime{std::in_place};
  TestHttpServer server;

 private:
  std::vector<std::filesystem::path> files_;
};

TEST_F(HttpGetTest, DeliversTheWholeBody) {
  // One body by three ways: with a length, in chunks without one, and behind a redirect. The log
  // must give the URL first asked for, without its query, and the size 70 * 1024 = 71680.
  for (const char* path : {"/body", "/chunked", "/redirect"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    auto request = HttpGet(server.Url(path) + "?token=secret");
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Bytes(), TestHttpServer::Body());
    EXPECT_EQ(request->Text().size(), 70u * 1024);
    EXPECT_TRUE(log.Has(std::string("GET ") + server.Url(path) + ": status 200, 71680 bytes", LogLevel::Info));
    EXPECT_FALSE(log.Has("secret", LogLevel::Info));
  }
}

TEST_F(HttpGetTest, APostSendsItsBodyAndIsNotRedirected) {
  LogCapture log;
  // 7 + 204800 bytes, far more than one network packet holds, so the upload has to go out in many
  // pieces and arrive in order.
  std::string body = std::string("{\"a\":1}") + std::string(200 * 1024, ' ');
  auto request = HttpPost(server.Url("/echo"), body, "application/json", {.logAs = "the echo"});
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->Text(), "POST application/json " + body);
  EXPECT_TRUE(log.Has("POST the echo: status 200", LogLevel::Info));
  EXPECT_FALSE(log.Has("/echo", LogLevel::Info)) << "the log names it as asked";

  // A GET follows this path's redirect, but a POST ends at the 302 and reports it as an error.
  auto redirected = HttpPost(server.Url("/redirect"), "{}", "application/json");
  ASSERT_TRUE(RunUntilDone(*redirected));
  EXPECT_EQ(redirected->Status(), 302);
  EXPECT_NE(redirected->Error(), "");
}

TEST_F(HttpGetTest, ErrorStatusIsAnErrorWithItsStatusLine) {
  for (auto [status, line] : {std::pair{404, "HTTP/1.1 404 Not Found"}, {500, "HTTP/1.1 500 Internal Server Error"}}) {
    LogCapture log;
    auto request = HttpGet(server.Url("/status/" + std::to_string(status)));
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->Error(), line);
    EXPECT_EQ(request->Status(), status);
    EXPECT_EQ(request->Text(), "nope") << "the error answer's body stays readable";
    EXPECT_TRUE(log.Has(line, LogLevel::Warning));
  }
}

TEST_F(HttpGetTest, FailedTransfersEndInCurlsErrorAndNoBody) {
  RefusingPort refusing;
  auto secretFile = WriteFile("secret.txt", "not for the server");
  // The file exists and a direct file URL would be read, as ReadsFileUrls shows. The error can
  // therefore come only from refusing to follow a redirect from HTTP to a file.
  server.SetRedirectTarget("file://" + secretFile.string());
  // The limits sit just where they bite: 0.3 s against an answer held for up to three seconds, and
  // 70 * 1024 - 1 = 71679 bytes against a body of 71680. The chunked answer announces no length,
  // so there the limit has to be kept while the bytes come in.
  struct Case {
    std::string url;
    HttpOptions options;
    std::string error;
  } cases[] = {
      {refusing.Url(), {}, "Couldn't connect to server"},
      {server.Url("/slow"), {.timeoutSeconds = 0.3}, "Timeout was reached"},
      {server.Url("/body"), {.maxBodyBytes = 1000}, "body too large"},
      {server.Url("/chunked"), {.maxBodyBytes = 70 * 1024 - 1}, "body too large"},
      {"ftp://127.0.0.1/x", {}, "Unsupported protocol"},
      {server.Url("/redirect-elsewhere"), {}, "Unsupported protocol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture log;
    auto request = HttpGet(c.url, c.options);
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_TRUE(request->Bytes().empty());
    EXPECT_TRUE(log.Has(c.error, LogLevel::Warning));
  }
}

TEST_F(HttpGetTest, ReadsFileUrls) {
  // The length of 12 is given because the text holds a zero byte; without it the string would end
  // after "PK".
  auto file = WriteFile("package.bin", std::string("PK\0\3 package", 12));
  auto present = HttpGet("file://" + file.string());
  auto missing = HttpGet("file://" + file.string() + ".missing");
  ASSERT_TRUE(RunUntilDone(*present));
  ASSERT_TRUE(RunUntilDone(*missing));
  EXPECT_EQ(present->Error(), "");
  // A file has no HTTP status. Success shows in the empty error, not in a status of 200.
  EXPECT_EQ(present->Status(), 0);
  EXPECT_EQ(present->Text(), std::string("PK\0\3 package", 12));
  EXPECT_NE(missing->Error(), "");
  EXPECT_TRUE(missing->Bytes().empty());
}

TEST_F(HttpGetTest, DisposeStopsARunningRequestForGood) {
  auto request = HttpGet(server.Url("/slow"));
  runtime->Frame();
  request->Dispose();
  // A second call must change nothing.
  request->Dispose();
  EXPECT_TRUE(request->Done());
  EXPECT_EQ(request->Error(), "disposed");
  server.Release();
  auto later = HttpGet(server.Url("/body"));
  ASSERT_TRUE(RunUntilDone(*later));
  EXPECT_EQ(later->Error(), "") << "the client goes on serving others";
  // The released answer gets 20 more frames to arrive; a late result must not overwrite the
  // disposed state.
  for (int i = 0; i < 20; ++i) {
    runtime->Frame();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(request->Error(), "disposed");
  EXPECT_TRUE(request->Bytes().empty());
  EXPECT_EQ(request->Status(), 0);
}

TEST_F(HttpGetTest, DisposeAfterDoneDropsTheBody) {
  auto request = HttpGet(server.Url("/body"));
  ASSERT_TRUE(RunUntilDone(*request));
  request->Dispose();
  EXPECT_EQ(request->Error(), "disposed");
  EXPECT_TRUE(request->Bytes().empty());
}

// Records what the request looked like at the two ends of each frame's updates.
struct DoneProbe : Component {
  HttpRequestPtr request;
  bool doneInUpdate = false, changedWithinAFrame = false;
  void Update() override { doneInUpdate = request->Done(); }
  // Collected with |= so that a change between the two updates of one frame isn't forgotten in the
  // frames after it.
  void LateUpdate() override { changedWithinAFrame |= request->Done() != doneInUpdate; }
};

TEST_F(HttpGetTest, ResultArrivesOnlyAtTheStartOfAFrame) {
  auto* probe = runtime->CreateRoot("probe")->AddComponent<DoneProbe>();
  // Set before the first frame runs, since Update() uses the request without a null check.
  probe->request = HttpGet(server.Url("/body"));
  for (int i = 0; i < 200 && server.Answered() == 0; ++i) std::this_thread::sleep_for(5ms);
  // The server counts an answer before its bytes are sent, so a little more time lets them reach
  // the client.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(probe->request->Done()) << "answered, but no frame has run";
  ASSERT_TRUE(RunUntilDone(*probe->request));
  EXPECT_TRUE(probe->doneInUpdate);
  EXPECT_FALSE(probe->changedWithinAFrame);
}

TEST_F(HttpGetTest, ResultForADestroyedRuntimeIsDropped) {
  auto kept = HttpGet(server.Url("/slow"));
  // The handle is dropped at once, so the client itself has to cope with a transfer that has no
  // owner left.
  HttpGet(server.Url("/slow"));  // nobody keeps this one
  runtime->Frame();
  runtime.reset();
  server.Release();
  runtime.emplace();
  auto fresh = HttpGet(server.Url("/body"));
  ASSERT_TRUE(RunUntilDone(*fresh));
  for (int i = 0; i < 20; ++i) {
    runtime->Frame();
    std::this_thread::sleep_for(5ms);
  }
  // The new runtime doesn't take over requests of the old one: the kept request stays unfinished
  // for good.
  EXPECT_FALSE(kept->Done());
}

// The request is taken by value, so the suspended routine keeps it alive. The text is a plain
// pointer and must outlive the routine.
Routine Fetch(HttpRequestPtr request, std::string* text) {
  co_await request->UntilDone();
  *text = request->Text();
}

TEST_F(HttpGetTest, RoutineAwaitsTheRequest) {
  std::string text;
  auto request = HttpGet(server.Url("/status/200"));
  runtime->routines.Start(nullptr, Fetch(request, &text));
  ASSERT_TRUE(RunUntilDone(*request));
  EXPECT_EQ(text, "nope") << "resumed in the frame of delivery";
}

// Without the fixture there is no runtime whose frames could deliver a result, so the request must
// be born finished, with an error.
TEST(HttpGetWithoutRuntime, FailsAtOnce) {
  auto request = HttpGet("http://127.0.0.1:1/");
  EXPECT_TRUE(request->Done());
  EXPECT_NE(request->Error(), "");
}

}  // namespace
