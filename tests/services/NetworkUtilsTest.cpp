/*
 * Covers the client side of first-open reports and the network probe. The first tests check pure
 * text work: the sorted query, its MD5 signature, URL encoding and parameter parsing. The fixture
 * then runs real requests against an HTTP server on a second thread, while RunUntil drives the
 * runtime's frames on the test's thread, where the callbacks arrive. What the two threads share,
 * the answer to give and the targets seen, is guarded by one mutex.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/Device.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/Runtime.h"
#include "game/ads/StatisticsController.h"
#include "game/services/NetworkUtils.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

using game::VESK::NetworkUtils;
using Params = NetworkUtils::SortedParams;

namespace {

// The model holds spaces, brackets, a plus and a comma on purpose, as these must stay plain in the
// signed text but be encoded in the URL.
const NetworkUtils::ReportFacts kFacts{.base = "http://127.0.0.1:1/",
                                       .version = "1.0.0",
                                       .country = "ES",
                                       .deviceModel = "Standard PC (Q35 + ICH9, 2009)",
                                       .osVersion = "Linux 6.1.0-18-amd64 x86_64"};

// Gives the name before the first "=" of each piece, in the order sent. For "a=1&b=2" the first
// "&" is at 3, so "a" is kept and the search goes on from 4; no further "&" is found, so "b" is
// the last.
std::vector<std::string> Keys(const std::string& query) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    std::string piece = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    keys.push_back(piece.substr(0, piece.find('=')));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return keys;
}

// Cuts by length, since "sign" sorts before "version" and is not the end of the query; an MD5
// digest in hexadecimal is 32 characters.
std::string Sign(const Params& params, const std::string& appId) {
  auto query = NetworkUtils::buildSignedFirstOpenEventParam(params, appId);
  return query.substr(query.find("sign=") + 5, 32);
}

}  // namespace

TEST(FirstOpenQueryTest, EightPairsWithoutTrackingAndNineWithItInKeyOrder) {
  auto plain = NetworkUtils::buildSignedFirstOpenEventParam(
      NetworkUtils::FirstOpenParams(kFacts, "a1b2", false, "12345"), "lumo-palabras");
  EXPECT_EQ(Keys(plain), (std::vector<std::string>{"country", "device_id", "device_model", "os_version", "platform",
                                                   "rd", "sign", "version"}));
  // With tracking on, "track_type" falls between "sign" and "version", because the pairs are
  // sorted by key and not by when they were added.
  auto att = NetworkUtils::buildSignedFirstOpenEventParam(NetworkUtils::FirstOpenParams(kFacts, "a1b2", true, "12345"),
                                                          "lumo-palabras");
  EXPECT_EQ(Keys(att), (std::vector<std::string>{"country", "device_id", "device_model", "os_version", "platform", "rd",
                                                 "sign", "track_type", "version"}));
  // The values stand as they are: the signed text is not encoded.
  EXPECT_EQ(plain.substr(0, plain.find("&sign=")),
            "country=ES&device_id=a1b2&device_model=Standard PC (Q35 + ICH9, 2009)&os_version=Linux 6.1.0-18-amd64 "
            "x86_64&platform=ANDROID&rd=12345");
  EXPECT_TRUE(att.ends_with("&track_type=ATT&version=1.0.0"));
}

TEST(FirstOpenQueryTest, TheSignatureCoversEveryValueAndTheAppIdsFirstFiveCharacters) {
  Params params = NetworkUtils::FirstOpenParams(kFacts, "a1b2", false, "12345");
  // The digest of the query with the app key's pair at its sorted place.
  Params withKey = params;
  // The key is the first five characters of the application id and its value is that of rd.
  // Sorted, it stands between "device_model" and "os_version". It counts in the digest but is not
  // among the eight pairs sent.
  withKey["lumo-"] = "12345";
  EXPECT_EQ(Sign(params, "lumo-palabras"), NetworkUtils::Md5Sum(NetworkUtils::buildParamStr(withKey)));
  EXPECT_EQ(Sign(params, "lumo-palabras"), Sign(params, "lumo-palabras"));
  EXPECT_EQ(Sign(params, "lumo-palabras"), Sign(params, "lumo-otra")) << "only five characters are signed";
  EXPECT_NE(Sign(params, "lumo-palabras"), Sign(params, "lumoXpalabras"));
  // Changes one value at a time, so a field left out of the digest would be named by the failure.
  for (const auto& [key, value] : params) {
    Params changed = params;
    changed[key] = value + "x";
    EXPECT_NE(Sign(changed, "lumo-palabras"), Sign(params, "lumo-palabras")) << key;
  }
}

TEST(FirstOpenQueryTest, Md5SumIsTheStandardDigest) {
  EXPECT_EQ(NetworkUtils::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
  // The digest is taken over the raw UTF-8 bytes, here two for one letter.
  EXPECT_EQ(NetworkUtils::Md5Sum("\xc3\xb1"), "94e9342ecbb1458b6043ecd3bfcbc192");  // "ñ" in UTF-8
}

TEST(FirstOpenQueryTest, TheUrlEncodesValuesThatAreNotUrlSafeAndDecodesToTheSignedText) {
  // Signs the plain values before the URL is built; encoding first would give a digest that the
  // receiver, who decodes, could not reproduce.
  Params signedParams = protocol::SignFirstOpen(NetworkUtils::FirstOpenParams(kFacts, "a1b2", false, "7"), "lumo-app");
  std::string url = NetworkUtils::FirstOpenUrl("http://127.0.0.1:8642", "lumo-app", signedParams);
  std::string prefix = "http://127.0.0.1:8642/tracker/firstopen/lumo-app?";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  std::string wire = url.substr(prefix.size());
  EXPECT_EQ(wire.find_first_of(" ()+,"), std::string::npos) << wire;
  EXPECT_NE(wire.find("device_model=Standard%20PC%20%28Q35%20%2B%20ICH9%2C%202009%29"), std::string::npos) << wire;
  // Every piece decodes back to the pair that was signed.
  Params decoded;
  size_t start = 0;
  // Splits before decoding, so an encoded "&" or "=" inside a value cannot be taken for a
  // separator. PercentDecode gives an optional, and reading it directly relies on the encoder
  // having written whole escapes.
  for (;;) {
    size_t end = wire.find('&', start);
    std::string piece = wire.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t equals = piece.find('=');
    decoded[*protocol::PercentDecode(piece.substr(0, equals))] = *protocol::PercentDecode(piece.substr(equals + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(decoded, signedParams);
}

TEST(FirstOpenQueryTest, PercentDecodingRefusesBrokenEscapes) {
  // A bare plus stays a plus, unlike in HTML form encoding where it means a space; a plus that was
  // encoded as %2B comes back the same.
  EXPECT_EQ(protocol::PercentDecode("a%20b%2Bc+d"), "a b+c+d");
  EXPECT_EQ(protocol::PercentDecode("%e2%82%ac"), "\xe2\x82\xac");
  // Nothing is decoded in part: one escape that is cut short or not hexadecimal makes the whole
  // text give no value.
  for (const char* bad : {"%", "%2", "a%g0", "%%", "50%"}) EXPECT_EQ(protocol::PercentDecode(bad), std::nullopt) << bad;
}

TEST(QueryParametersTest, PiecesSplitGroupAndStayUndecoded) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    std::string url;
    Map expected;
  };
  // Both "&" and ";" separate pieces, and a repeated name joins its values with a comma: a=1 and
  // a=3 give "1,3", and a bare "a" after a=2 gives "2,". Equals signs before a name or doubled
  // after it are skipped, so "=v" names v and "b==c" gives "c", while a later one stays in the
  // value, as in "1=2". Names keep their case, and the fragment after "#" is dropped.
  const Case cases[] = {
      {"lumo://open?a=1&b=2;a=3", {{"a", "1,3"}, {"b", "2"}}},
      {"lumo://open?x=1=2", {{"x", "1=2"}}},
      {"lumo://open?flag", {{"flag", ""}}},
      {"lumo://open", {}},
      {"lumo://open?", {}},
      {"https://example.org/p??&&a=%20;;b==c#frag=1", {{"a", "%20"}, {"b", "c"}}},
      {"lumo://open?===&=v&k=", {{"v", ""}, {"k", ""}}},
      {"lumo://open?A=1&a=2&a", {{"A", "1"}, {"a", "2,"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkUtils::ParseQueryParameters(c.url), c.expected) << c.url;
}

// A headless runtime and a stand-in event-log server on 127.0.0.1 whose answer the test sets.
class FirstOpenRequestTest : public ::testing::Test {
 protected:
  // The handlers run on the server's threads, so they lock before touching the answer or the
  // targets. The server must be up and its port known before the setting that holds its address is
  // made.
  FirstOpenRequestTest() {
    StartHeadlessGame();
    analytics = RecordAnalytics();
    server.Get(R"(/tracker/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      targets.push_back(request.target);
      response.status = status;
      response.set_content(body, "application/json");
    });
    // A chunked body that never ends, as long as the client reads.
    server.Get("/probe/endless", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex);
      response.status = status;
      // The provider is called after the handler has returned and its lock is gone, so it uses
      // only its own constant chunk. A failed write returns false and ends the stream once the
      // client has hung up.
      response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        static const std::string chunk(16 * 1024, 'x');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server.set_keep_alive_max_count(1);  // no idle connection holds the shutdown up
    port = server.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so Base() can be used at once; the wait below
    // makes sure that listening has begun before a test sends or stops anything.
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine::Settings::Current().Override("tracker.server", Base());
  }
  ~FirstOpenRequestTest() override {
    // Stopping makes the listening call return, without which the join would wait forever. The
    // settings, the advertising id source and the reachability are shared by the whole process, so
    // they are put back for the next test.
    server.stop();
    thread.join();
    engine::Settings::Current().LoadJson(nlohmann::json::object());
    engine::AdvertisingIds::Install(nullptr);
    engine::OverrideReachability(std::nullopt);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  // Sets the answer for later requests; it stays until changed.
  void Answer(int httpStatus, std::string text) {
    std::lock_guard lock(mutex);
    status = httpStatus;
    body = std::move(text);
  }
  // Returns a copy made under the lock, so the caller can read it while the server goes on adding.
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex);
    return targets;
  }
  // Frames until the condition holds; the network is real, so each frame gives it a moment.
  bool RunUntil(const std::function<bool()>& condition) {
    // Gives up after 2000 frames, at least two seconds, so a callback that never comes fails the
    // test and does not hang it. The condition is read once more at the end, since the last frame
    // may have met it.
    for (int i = 0; i < 2000 && !condition(); ++i) {
      rt.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  // An empty result means that the callback did not come in time, which is kept apart from false,
  // an answer that was refused.
  std::optional<bool> Request(const std::string& url) {
    std::optional<bool> result;
    rt.routines.Start(nullptr, NetworkUtils::doTheFirstOpenLogRequest(url, [&](bool ok) { result = ok; }));
    RunUntil([&] { return result.has_value(); });
    return result;
  }

  engine::Runtime rt;
  engine::RecordingAnalytics* analytics = nullptr;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  int status = 200;
  std::string body = R"({"status":0,"msg":""})";
  std::vector<std::string> targets;
  LogCapture log;
};

TEST_F(FirstOpenRequestTest, OnlyAnAnswerWithStatusZeroIsAccepted) {
  struct Case {
    int httpStatus;
    std::string body;
    bool expected;
  };
  // The status must be the number 0: the text "0" does not count, nor does a page that is not
  // JSON. A good body under a 500 is refused as well.
  const Case cases[] = {
      {200, R"({"status":0,"msg":""})", true},  {200, R"({"status":1})", false},
      {200, R"({"status":"0"})", false},        {200, "<html>ok</html>", false},
      {500, R"({"status":0,"msg":""})", false},  // an error answer is not read
  };
  for (const auto& c : cases) {
    Answer(c.httpStatus, c.body);
    EXPECT_EQ(Request(Base() + "tracker/firstopen/lumo-app?a=1"), c.expected) << c.body;
  }
  // The key is spelled as the log line spells it; correcting one side alone would break the match.
  EXPECT_TRUE(log.Has("responeStr is :{\"status\":1}", engine::LogLevel::Info));
}

TEST_F(FirstOpenRequestTest, AFailedConnectionGivesFalseWithoutAnAnswer) {
  // The port was in use a moment ago and is now closed, so the connection is refused at once and
  // not left to time out.
  int closedPort = port;
  server.stop();
  thread.join();
  // An empty thread takes the old one's place because the destructor joins again, and joining a
  // thread that was already joined throws.
  thread = std::thread([] {});
  EXPECT_EQ(Request("http://127.0.0.1:" + std::to_string(closedPort) + "/tracker/firstopen/lumo-app?a=1"), false);
  EXPECT_FALSE(log.Has("responeStr", engine::LogLevel::Info));
}

TEST_F(FirstOpenRequestTest, TheAdvertisingIdArrivesOnAnotherThreadAndTheRequestRunsOnTheMainThread) {
  auto ids = std::make_unique<engine::ScriptedAdvertisingIds>("3f2a9c1e-77b4-4d1a-9e2f-5c6d7e8f9a0b");
  // Kept before ownership moves to Install, so that the thread that gave the id can be asked for
  // later.
  auto* scripted = ids.get();
  engine::AdvertisingIds::Install(std::move(ids));
  std::optional<bool> result;
  std::thread::id calledOn;
  NetworkUtils::ReportVESKFirstOpen("lumo-app", [&](bool ok) {
    result = ok;
    calledOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  // The id is given on another thread, yet the callback must run on the one that drives the
  // frames, where game code expects to be.
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_NE(scripted->AnswerThread(), std::this_thread::get_id());
  auto sent = Targets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].starts_with("/tracker/firstopen/lumo-app?country=")) << sent[0];
  EXPECT_NE(sent[0].find("&device_id=3f2a9c1e-77b4-4d1a-9e2f-5c6d7e8f9a0b&"), std::string::npos);
  EXPECT_TRUE(log.Has("adid is :3f2a9c1e-77b4-4d1a-9e2f-5c6d7e8f9a0b", engine::LogLevel::Info));
}

TEST_F(FirstOpenRequestTest, AnAdvertisingIdWithFourZerosOrNoneAtAllSendsNothing) {
  // One group of four zeros in an otherwise ordinary id is enough to refuse it. An empty id has a
  // message of its own.
  const std::pair<std::string, std::string> cases[] = {
      {"00000000-0000-0000-0000-000000000000", "illegal adid :00000000-0000-0000-0000-000000000000"},
      {"3f2a9c1e-0000-4d1a-9e2f-5c6d7e8f9a0b", "illegal adid :3f2a9c1e-0000-4d1a-9e2f-5c6d7e8f9a0b"},
      {"", "no advertising id"},
  };
  for (const auto& [id, line] : cases) {
    engine::AdvertisingIds::Install(std::make_unique<engine::ScriptedAdvertisingIds>(id));
    bool called = false;
    NetworkUtils::ReportVESKFirstOpen("lumo-app", [&](bool) { called = true; });
    ASSERT_TRUE(RunUntil([&] { return log.Has(line); })) << line;
    // The log line comes first, so some more frames are run to give a request or callback that
    // should not exist the chance to show itself.
    for (int i = 0; i < 20; ++i) rt.Frame();
    EXPECT_FALSE(called);
    // The list is not cleared between cases, so it must stay empty through all of them.
    EXPECT_TRUE(Targets().empty());
  }
  EXPECT_TRUE(log.Has("illegal adid :00000000", engine::LogLevel::Error));
}

TEST_F(FirstOpenRequestTest, TheProbeNamesTheStateAndHowLongItTook) {
  struct Case {
    engine::NetworkReachability device;
    bool probeAnswers;
    std::string expected;
  };
  const Case cases[] = {
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, true, "wifi"},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, true, "cellular"},
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, false, "neterror"},
      {engine::NetworkReachability::NotReachable, false, "notReachable"},
  };
  auto* stats = game::StatisticsController::Instance();
  ASSERT_NE(stats, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The last probe's answer is kept in static state; without the reset the next check would see
    // the state of the case before.
    NetworkUtils::ResetState();
    engine::OverrideReachability(c.device);
    EXPECT_EQ(NetworkUtils::GetNetstate(), NetworkUtils::NetState()) << "before any answer";
    // The path "none" has no handler, so the server itself answers 404 and the probe fails though
    // the device reports a network: that is "neterror", while "notReachable" comes from the
    // device.
    engine::Settings::Current().Override("network.probeUrl", Base() + (c.probeAnswers ? "tracker/ping" : "none"));
    Answer(c.probeAnswers ? 200 : 404, "{}");
    // Empties the list so that the wait below ends on this probe's event and not on an earlier
    // one.
    analytics->TakeEvents();
    NetworkUtils::ReportNetState();
    ASSERT_TRUE(RunUntil([&] { return !analytics->Events().empty(); }));
    auto events = analytics->TakeEvents();
    ASSERT_EQ(events[0].name, "ad_netstate");
    // The event's parameters are read by position: the time taken comes first, the state second.
    EXPECT_EQ(std::get<std::string>(events[0].params[1].second), c.expected);
    EXPECT_GT(std::get<double>(events[0].params[0].second), 0);
    EXPECT_EQ(NetworkUtils::GetNetstate(), c.expected);
  }
}

// The probe keeps no long body, yet a server that answered with one proves the network works.
TEST_F(FirstOpenRequestTest, AProbeAnswerOverTheCapIsReachableUnlessItsStatusIsAnError) {
  struct Case {
    std::string target;
    int httpStatus;
    std::string expected;
  };
  // The two targets reach the cap in different ways: the first declares 1048576 bytes in its head,
  // the second sends chunks without a length and is cut while being read. In both, the HTTP status
  // decides: 200 means the network works, 404 and 503 do not.
  const Case cases[] = {
      {"tracker/ping", 200, "wifi"},  // a declared length over the cap
      {"probe/endless", 200, "wifi"},
      {"tracker/ping", 404, "neterror"},
      {"probe/endless", 503, "neterror"},
  };
  engine::OverrideReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + std::to_string(c.httpStatus));
    NetworkUtils::ResetState();
    // Old lines must go, or "body too large" from the case before would satisfy the check below.
    log.lines.clear();
    engine::Settings::Current().Override("network.probeUrl", Base() + c.target);
    Answer(c.httpStatus, std::string(1 << 20, 'x'));
    analytics->TakeEvents();
    NetworkUtils::ReportNetState();
    ASSERT_TRUE(RunUntil([&] { return !analytics->Events().empty(); }));
    EXPECT_TRUE(log.Has("failed: body too large")) << "the body was cut at the cap";
    EXPECT_EQ(NetworkUtils::GetNetstate(), c.expected);
  }
}

TEST(NetStateTest, NamesTheDevicesReachability) {
  engine::Runtime rt;
  engine::OverrideReachability(engine::NetworkReachability::NotReachable);
  EXPECT_EQ(NetworkUtils::NetState(), "notReachable");
  engine::OverrideReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(NetworkUtils::NetState(), "wifi");
  // No fixture cleans up here, so the override is taken back by hand, or later tests in the same
  // process would see a forced Wi-Fi state.
  engine::OverrideReachability(std::nullopt);
}
