/*
 * Launches the game's home scene against a real lumo-server in the same process and checks that
 * the first-open report is recorded once per installation. The fixture keeps one data folder, one
 * advertising id file and one tracker for a whole test, while Launch replaces the runtime to stand
 * for a new start. Launch runs frames until the log shows as many results as announced reports,
 * and the tests then read the log, the preference flag and the tracker's counts. StartServer has
 * to come before Launch, since it writes the server's address into the settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"
#include "game/services/NetworkUtils.h"
#include "server/TempFolder.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"
#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/Tracker.h"

using game::VESK::NetworkUtils;

namespace {

const std::string kApp = "lumo-palabras";

// The game's home scene, launched again and again on one installation (preference store and data
// folder), against lumo-server with its tracker on 127.0.0.1.
class FirstOpenEndToEndTest : public ::testing::Test {
 protected:
  FirstOpenEndToEndTest() {
    StartHeadlessGame();
    analytics = RecordAnalytics();
    engine::AdvertisingIds::Install(std::make_unique<engine::DesktopAdvertisingIds>(data.path / "advertising_id"));
    std::string error;
    tracker = server::Tracker::Open({.dir = data.path / "tracker", .appIds = {kApp}}, nullptr, error);
    // EXPECT and not ASSERT, because a failing ASSERT returns from the function, which gtest does
    // not allow in a constructor.
    EXPECT_NE(tracker, nullptr) << error;
    engine::Settings::Current().Override("tracker.appId", kApp);
  }
  // The runtime goes first, while the server it talks to and the id source are still there. The id
  // source and the settings are reached through static calls and not owned by the fixture, so they
  // are put back here and do not carry over into the next test.
  ~FirstOpenEndToEndTest() override {
    runtime.reset();
    StopServer();
    engine::AdvertisingIds::Install(nullptr);
    engine::Settings::Current().LoadJson(nlohmann::json::object());
  }

  // Port 0 lets the system pick a free port, so the settings can be pointed at the server only
  // after Start. A failing ASSERT ends just this method, not the test that called it.
  void StartServer() {
    contentServer = std::make_unique<server::ContentServer>(
        server::ContentServer::Options{.dir = data.path, .port = 0, .tracker = tracker.get()}, [](std::string_view) {});
    ASSERT_TRUE(contentServer->Start());
    Point("http://127.0.0.1:" + std::to_string(contentServer->Port()) + "/");
  }
  void StopServer() {
    if (contentServer) contentServer->Stop();
    contentServer.reset();
  }
  // The base has to end in a slash, because the probe's path is appended to it directly.
  void Point(const std::string& base) {
    auto& settings = engine::Settings::Current();
    settings.Override("tracker.server", base);
    settings.Override("content.server", base);
    settings.Override("network.probeUrl", base + "tracker/ping");
  }

  // One start of the game, run until its first-open step has ended (or there was none) and its
  // network probe has answered.
  void Launch() {
    runtime.reset();
    runtime.emplace();
    ASSERT_TRUE(runtime->Scenes().LoadScene("main"));
    netStates.clear();
    // Before any report is announced Asked and Reported are both 0, which looks finished, so at
    // least twelve frames run (i is 11 at the earliest exit). After 2000 rounds the loop gives up
    // without failing, and the checks in the tests judge what was reached.
    for (int i = 0; i < 2000; ++i) {
      runtime->Frame();
      for (auto& event : analytics->TakeEvents())
        if (event.name == "ad_netstate") netStates.push_back(std::get<std::string>(event.params[1].second));
      if (i > 10 && engine::HttpInFlight() == 0 && Reported() == Asked() && !netStates.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The log is never cleared between launches, so this and Reported are totals for the whole test:
  // two launches that each report give 2.
  long Asked() { return Count("will log first open"); }
  long Reported() { return Count("firstopen log result is:"); }
  long Count(const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](auto& line) { return line.text.find(part) != std::string::npos; });
  }
  bool Logged() { return engine::Prefs::Store().GetInt(game::GameConstant::FirstOpenLogged, 0) == 1; }
  // Reads the same file as the installed id source, so this is the id under which the game
  // reported.
  std::string DeviceId() { return engine::DesktopAdvertisingIds(data.path / "advertising_id").ReadOrMake(); }

  TempFolder data;
  // Declared before the server, which holds a plain pointer to it, and opened once, so its records
  // outlast a server restart.
  std::unique_ptr<server::Tracker> tracker;
  std::unique_ptr<server::ContentServer> contentServer;
  std::optional<engine::Runtime> runtime;
  engine::RecordingAnalytics* analytics = nullptr;
  std::vector<std::string> netStates;  // "ad_state" of each "ad_netstate" of the last launch
  LogCapture log;
};

}  // namespace

TEST_F(FirstOpenEndToEndTest, TheFirstStartReportsOnceAndLaterStartsSendNothing) {
  StartServer();
  Launch();
  EXPECT_EQ(Asked(), 1);
  EXPECT_TRUE(log.Has("firstopen log result is:True", engine::LogLevel::Info));
  EXPECT_TRUE(Logged());
  EXPECT_EQ(tracker->RecordedDevices(kApp), 1);
  EXPECT_EQ(tracker->Reports(kApp, DeviceId()), 1);
  // The probe reached the server: whatever the machine's network, not "neterror".
  ASSERT_EQ(netStates.size(), 1u);
  EXPECT_NE(netStates[0], "neterror");

  Launch();
  Launch();
  EXPECT_EQ(Asked(), 1) << "no report after the accepted one";
  EXPECT_EQ(tracker->Reports(kApp, DeviceId()), 1);
}

TEST_F(FirstOpenEndToEndTest, ATrackerThatIsDownLeavesTheFlagUnsetAndTheNextStartReports) {
  // Started only so that the settings point at a real port, on which nothing listens any more
  // after the stop.
  StartServer();
  StopServer();  // its port is now closed
  Launch();
  EXPECT_EQ(Asked(), 1);
  EXPECT_TRUE(log.Has("firstopen log result is:False", engine::LogLevel::Info));
  EXPECT_FALSE(Logged());
  EXPECT_EQ(tracker->RecordedDevices(kApp), 0);
  ASSERT_EQ(netStates.size(), 1u);
  if (engine::CurrentReachability() != engine::NetworkReachability::NotReachable) {
    EXPECT_EQ(netStates[0], "neterror");
  }

  StartServer();
  Launch();
  // One announcement from each launch, but a single record, as the first report never reached the
  // tracker.
  EXPECT_EQ(Asked(), 2);
  EXPECT_TRUE(Logged());
  EXPECT_EQ(tracker->Reports(kApp, DeviceId()), 1);
}

TEST_F(FirstOpenEndToEndTest, ATamperedReportIsRefusedAndNotRecorded) {
  StartServer();
  runtime.emplace();
  auto params = NetworkUtils::FirstOpenParams(NetworkUtils::ReadReportFacts(), "real-device", false, "42");
  std::string url = NetworkUtils::FirstOpenUrl(engine::Settings::Current().Get<std::string>("tracker.server", ""), kApp,
                                               protocol::SignFirstOpen(params, kApp));
  std::string tampered = url;
  // Both texts are 21 characters long, so only the id changes and the sign value still belongs to
  // real-device.
  tampered.replace(tampered.find("device_id=real-device"), 21, "device_id=fake-device");
  std::optional<bool> result;
  runtime->routines.Start(nullptr, NetworkUtils::doTheFirstOpenLogRequest(tampered, [&](bool ok) { result = ok; }));
  // The loop tests whether there is a result, not what it is, so an answer of false ends it too.
  for (int i = 0; i < 2000 && !result; ++i) {
    runtime->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // An empty result differs from false, so a request that never ended fails here.
  EXPECT_EQ(result, false);
  EXPECT_EQ(tracker->RecordedDevices(kApp), 0);
  EXPECT_EQ(tracker->Reports(kApp, "fake-device"), 0);
}
