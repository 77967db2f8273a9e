/*
 * Runs the game's home scene in-process against an HTTP server on its own thread, so that a test
 * can follow a level from its id to the board or to the error dialog. A test puts packages on disk
 * or on the server, both under hashed names, starts a level through the manager and turns frames
 * until a condition holds. The engine settings are shared by the whole process, so they are
 * pointed at the server and the temporary folder before the scene loads, and put back afterwards.
 * Request handlers run off the test's thread and share the answers and counters with it under one
 * mutex.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "content/ZipWriter.h"
#include "engine/content/AssetPackage.h"
#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Purchasing.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/board/LevelController.h"
#include "game/core/GameManager.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

// A content server on 127.0.0.1 for one test: each package name answers what the test set.
class TestContentServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
  };

  TestContentServer() {
    // The pattern takes 32 lower-case hex digits, the form CreateMD5 returns, and the captured
    // name is the key into both maps. A path of another shape gets httplib's own 404 and is not
    // counted.
    server_.Get(R"(/lumo_es/assets_network/([0-9a-f]{32}))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  Answer answer;
                  {
                    // The answer is copied out under the lock, and the delay and the sending
                    // happen without it. Holding it through a slow answer would block Set and
                    // Requests on the test's thread.
                    std::lock_guard lock(mutex_);
                    auto it = answers_.find(req.matches[1]);
                    answer = it == answers_.end() ? Answer{404, "", {}} : it->second;
                    // Counted before the delay, so a request that the client gives up on still
                    // counts, as does one for a name without an answer.
                    ++requests_[req.matches[1]];
                  }
                  // A slow answer gives up when the test ends.
                  for (auto waited = std::chrono::milliseconds(0); waited < answer.delay && !stopping_;
                       waited += std::chrono::milliseconds(10))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  res.status = answer.status;
                  res.set_content(answer.body, "application/zip");
                });
    server_.set_keep_alive_max_count(1);  // no idle connection holds the shutdown up
    // The system picks a free port, so fixtures running at the same time do not collide. Binding
    // before the thread starts means port_ is already known when Base is called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, hence the thread. The constructor then
    // waits until the server runs, so neither an early request nor an early stop can come before
    // it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TestContentServer() {
    // The order matters: the flag lets waiting handlers leave within about 10 ms, stop ends the
    // listening, and join must finish before the members that the thread uses are destroyed.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Set(const std::string& name, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[name] = std::move(answer);
  }
  int Requests(const std::string& name) {
    std::lock_guard lock(mutex_);
    // A name that was not asked for yet is inserted with 0, which is why this method is not const.
    return requests_[name];
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> requests_;
};

// The real home scene in a headless world against a real content server, with the game's own
// packages in a temporary folder.
class FlowTest : public ::testing::Test {
 protected:
  FlowTest() {
    StartHeadlessGame();
    analytics = RecordAnalytics();
    // The process id and the test name keep the folders of test processes running side by side
    // apart.
    localDir =
        std::filesystem::temp_directory_path() / ("lumo-flow-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(localDir);
    auto& settings = engine::Settings::Current();
    // A copy of the whole settings, taken before the first override, so that the destructor can
    // undo them all at once.
    saved = settings;
    settings.Override("content.server", server.Base());
    settings.Override("content.salt", "t3stSalt");
    settings.Override("content.localDir", localDir.string());
    // Short time-outs keep the failing cases quick. An answer delayed by 1500 ms is well past 0.3
    // s.
    settings.Override("content.timeoutSeconds", "0.3");
    settings.Override("content.connectTimeoutSeconds", "0.3");
    auto scripted = std::make_unique<engine::ScriptedPurchasing>();
    // The raw pointer is taken before the move empties the unique_ptr. It does not own the object.
    store = scripted.get();
    engine::Purchasing::Install(std::move(scripted));
    // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(rt.Scenes().LoadScene("main"));
    rt.Frame();
    rt.Frame();
    manager = game::GameManager::Instance();
  }
  ~FlowTest() override {
    engine::Purchasing::Install(nullptr);
    engine::Settings::Current() = saved;
    std::filesystem::remove_all(localDir);
  }

  // The test package's entries: "Data" and the pictures "1" to "4".
  static ZipEntries GoodEntries(const std::string& solution = "GATO") {
    auto opened = engine::AssetPackage::Open(std::filesystem::path(LUMO_TEST_FIXTURES) / "packages" / "gato.zip");
    // The solution is pasted in without escaping, so it must already be valid inside a JSON
    // string.
    ZipEntries entries{{"Data", R"({"id":"x","solution":")" + solution + R"(","difficulty":"","imageid":""})"}};
    for (const char* name : {"1", "2", "3", "4"}) {
      auto bytes = opened.package->ReadBytes(name).contents;
      entries.push_back({name, std::string(bytes.begin(), bytes.end())});
    }
    return entries;
  }
  static std::string Zip(const ZipEntries& entries) {
    auto bytes = WriteZip(entries, ZIP_CM_STORE);
    return std::string(bytes.begin(), bytes.end());
  }
  void PutLocal(const std::string& mainId, const std::string& zip) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a level is opened.
    std::ofstream(localDir / game::GameManager::CreateMD5(mainId), std::ios::binary) << zip;
  }
  // Takes the id the content is stored under, which for a daily puzzle is the shortened one:
  // "20307-2" for the level "20230307-2".
  void PutRemote(const std::string& contentId, TestContentServer::Answer answer) {
    server.Set(game::GameManager::CreateMD5(contentId), std::move(answer));
  }
  // Runs frames until the condition holds. The network is real: after a frame that has a
  // download on its way the clock waits for it (up to 200 ms), as the driver's frames do, so that
  // the game's timings do not depend on how busy the machine is.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 1500) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      rt.Frame();
      for (int waited = 0; waited < 200 && engine::HttpInFlight() > 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The loop tests before each frame, so this last test covers the outcome of the final frame.
    return condition();
  }
  engine::Node* Find(const std::string& path) { return rt.World().Find(path); }
  bool BoardShows(const std::string& solution) {
    auto* board = manager->lvController;
    // Compares the word only. Two levels with the same solution look alike here, so a test that
    // opens such levels in a row must check currLevel.id as well.
    return board->GetNode()->ActiveSelf() && board->currLevel.solution == solution;
  }
  bool ErrorShown() { return Find("Canvas/network error")->ActiveInHierarchy(); }
  std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (auto& e : analytics->Events()) names.push_back(e.name);
    return names;
  }

  // Declared before the runtime and so destroyed after it: the server still listens while the
  // world is torn down.
  TestContentServer server;
  engine::Settings saved;
  std::filesystem::path localDir;
  engine::Runtime rt;
  engine::RecordingAnalytics* analytics = nullptr;
  game::GameManager* manager = nullptr;
  engine::ScriptedPurchasing* store = nullptr;
  LogCapture log;
};
