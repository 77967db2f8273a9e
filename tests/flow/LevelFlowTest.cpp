/*
 * These tests drive level loading from GotoLevel to either a visible board or the error dialog,
 * with a local test server standing for the content server. They cover how ids become package
 * names, levels served locally and downloaded, broken answers and packages, and the background
 * queue with its retries and eviction. ResourcesManager keeps its queue and its list of open
 * packages in static state, so tests that fill them directly also clear them. RunUntil steps the
 * scene until a condition holds, so conditions must not already be true from an earlier level.
 */
#include "FlowFixture.h"
#include "engine/ui/Input.h"
#include "game/content/LoadingManager.h"
#include "game/content/ResourcesManager.h"
#include "game/core/ApplicationModel.h"
#include "game/home/PopWindow.h"
#include "game/settings/NetWorkErrorManager.h"

using game::GameManager;
using game::GameType;
using game::ResourcesManager;

namespace {

// Copies the queue into a vector, so that a comparison sees one snapshot and a failure prints the
// ids.
std::vector<int32_t> Queue() {
  auto& q = ResourcesManager::preloadQ();
  return {q.begin(), q.end()};
}

}  // namespace

TEST(LevelIds, PackageNamesAndCycles) {
  engine::Runtime rt;
  auto& settings = engine::Settings::Current();
  // Settings are shared by the whole process. The copy is put back right after the hash check,
  // which is an EXPECT and not an ASSERT so that the restoring line is reached even when it fails.
  engine::Settings saved = settings;
  settings.Override("content.salt", "t3stSalt");
  EXPECT_EQ(GameManager::CreateMD5("42"), "3dff149f7d3e64f34d1611c6ca6020b6");
  settings = saved;

  // The year shrinks to one digit while month, day and puzzle number stay: 2023 becomes 2, and
  // 2022, 2024 and a year that is no number become 0.
  struct Daily {
    const char *id, *cycled;
  } dailies[] = {
      {"20230307-1", "20307-1"}, {"20240307-2", "00307-2"}, {"20220307-2", "00307-2"}, {"abcd0307-1", "00307-1"}};
  for (auto& d : dailies) EXPECT_EQ(GameManager::generateCirleDailyId(d.id), d.cycled) << d.id;

  // Counters up to 1473 are their own id. Beyond that the ids repeat every 800: 1474 gives 674 and
  // 2272 gives 1472, then 2273 wraps to 673, which is 1600 less.
  struct Main {
    int counter;
    const char* id;
  } mains[] = {{1, "1"}, {57, "57"}, {1473, "1473"}, {1474, "674"}, {2272, "1472"}, {2273, "673"}, {2274, "674"}};
  for (auto& m : mains) EXPECT_EQ(GameManager::MainLevelIdFor(m.counter), m.id) << m.counter;
}

TEST_F(FlowTest, OwnMainLevelOpensUnderTheCurtainWithoutTheNetwork) {
  PutLocal("42", Zip(GoodEntries("GATO")));
  manager->GotoLevel(GameType::Main, "42", nullptr);
  // No frame has run yet, so the curtain must come down within GotoLevel itself, before the old
  // screen can be seen changing.
  EXPECT_EQ(game::LoadingManager::Instance()->CurtainState(), "down");
  ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO"); }));
  EXPECT_EQ(game::LoadingManager::Instance()->CurtainState(), "up");
  EXPECT_EQ(manager->currLevel.id, "42");
  EXPECT_TRUE(Queue().empty()) << "levels up to 100 are the game's own";
  EXPECT_FALSE(log.Has("downloads from", engine::LogLevel::Info));
  // The curtain counts as up before its page is hidden, hence the extra second.
  rt.AdvanceSeconds(1);
  EXPECT_FALSE(Find("Canvas/loading page")->ActiveSelf()) << "the curtain went away";
  auto names = EventNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "game_start"), names.end());
}

TEST_F(FlowTest, LaterMainLevelsAndDailyPuzzlesDownload) {
  PutRemote("150", {200, Zip(GoodEntries("PERRO"))});
  manager->GotoLevel(GameType::Main, "150", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("PERRO"); }));
  EXPECT_EQ(Queue(), (std::vector<int32_t>{151, 152, 153, 154, 155, 156, 157, 158, 159, 160}));

  // The package is stored under the cycled id 20307-2, while the level opened keeps its full id
  // 20230307-2.
  PutRemote("20307-2", {200, Zip(GoodEntries("SOL"))});
  manager->GotoLevel(GameType::Daily, "20230307-2", nullptr, nullptr, {2023, 3, 7});
  ASSERT_TRUE(RunUntil([&] { return BoardShows("SOL"); }));
  EXPECT_EQ(manager->currLevel.id, "20230307-2");

  // Open again: served from memory.
  int before = server.Requests(GameManager::CreateMD5("20307-2"));
  manager->GotoLevel(GameType::Daily, "20230307-2", nullptr, nullptr, {2023, 3, 7});
  // The board already shows SOL from the first opening, so that alone could be true at once.
  // Waiting for the curtain to be up as well proves that the second opening has finished.
  ASSERT_TRUE(RunUntil([&] { return BoardShows("SOL") && game::LoadingManager::Instance()->CurtainState() == "up"; }));
  EXPECT_EQ(server.Requests(GameManager::CreateMD5("20307-2")), before);
  // No log line may contain this string, the one that the id test sets as content.salt, even
  // though download URLs are logged.
  for (auto& line : log.lines) EXPECT_EQ(line.text.find("t3stSalt"), std::string::npos) << line.text;
}

TEST_F(FlowTest, EveryFailedOpenEndsInTheErrorDialogWhoseChoicesWork) {
  auto good = GoodEntries();
  std::string whole = Zip(good);
  auto without = [&](const char* name) {
    ZipEntries e;
    for (auto& entry : good)
      if (entry.first != name) e.push_back(entry);
    return Zip(e);
  };
  // Contents written as plain literals end at their first zero byte when they become a
  // std::string, so the fake WebP header is filled with non-zero bytes.
  auto replaced = [&](const char* name, std::string contents) {
    ZipEntries e = good;
    for (auto& entry : e)
      if (entry.first == name) entry.second = std::move(contents);
    return Zip(e);
  };
  // Two kinds of failure are told apart. When the download itself fails, a load_level_fail event
  // is reported; when an answer arrives but its package is unusable, there is no event and an
  // error is logged instead.
  struct Case {
    const char* name;
    std::optional<TestContentServer::Answer> answer;  // none: nothing listens
    bool reported;                                    // "load_level_fail"
    const char* logged = nullptr;                     // what the error line calls the package
  };
  // The truncated case keeps the first half of the archive, and a ZIP has its directory at the
  // end, so the list of entries is lost. The oversized body is 5 MiB. The SVG case looks like a
  // picture by its first bytes only.
  const Case cases[] = {
      {"server down", std::nullopt, true},
      {"404", TestContentServer::Answer{404, "", {}}, true},
      {"500", TestContentServer::Answer{500, "oops", {}}, true},
      {"slower than the time-out", TestContentServer::Answer{200, whole, std::chrono::milliseconds(1500)}, true},
      {"longer than any package", TestContentServer::Answer{200, std::string(5 << 20, 'x'), {}}, true},
      {"no body", TestContentServer::Answer{200, "", {}}, false, "is empty"},
      {"truncated package", TestContentServer::Answer{200, whole.substr(0, whole.size() / 2), {}}, false, "is damaged"},
      {"no Data", TestContentServer::Answer{200, without("Data"), {}}, false},
      {"Data that is no level", TestContentServer::Answer{200, replaced("Data", "[1, 2"), {}}, false},
      {"a picture that does not decode", TestContentServer::Answer{200, replaced("3", "not a picture"), {}}, false},
      {"an SVG behind a WebP header",
       TestContentServer::Answer{200,
                                 replaced("2",
                                          "RIFF\x01\x01\x01\x01WEBPVP8 \x01\x01\x01\x01\x01\x01\x01\x9D\x01\x2A"
                                          "\x01\x01\x01\x01<svg width=\"64\" height=\"64\"></svg>"),
                                 {}},
       false},
  };
  // Records that no board can hold: each is a bad package like any other.
  std::vector<Case> records;
  // In turn: empty, 13 letters, a space, lower case, a digit, an escaped ñ, an escaped zero
  // character, an emoji as a surrogate pair, a raw accented letter and a tab. The doubled
  // backslashes leave the escapes for the JSON parser to decode.
  for (const char* solution : {"", "ABCDEFGHIJKLM", "GA TO", "gato", "GAT0", "GAT\\u00f1", "GAT\\u0000O",
                               "GAT\\ud83d\\ude42", "GATÉ", "\\t"}) {
    std::string data = std::string(R"({"id":"x","solution":")") + solution + R"(","difficulty":"","imageid":""})";
    records.push_back({solution, TestContentServer::Answer{200, replaced("Data", data), {}}, false});
  }
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), records.begin(), records.end());
  int level = 300;
  const int32_t hints = game::ApplicationModel::HintCnt();
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    LogCapture caseLog;
    // The first level tested is 320, then 340 and so on. Opening a level queues up to ten ids
    // after it, so steps of 20 keep the background downloads of one case from fetching the level
    // of the next.
    std::string id = std::to_string(level += 20);
    // A case without an answer points the server setting at a local port where nothing listens; it
    // is set back before the retry.
    if (c.answer)
      PutRemote(id, *c.answer);
    else
      engine::Settings::Current().Override("content.server", "http://127.0.0.1:9/");
    // Drops the events of earlier cases, so the count below covers this one only.
    analytics->TakeEvents();
    manager->GotoLevel(GameType::Main, id, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ErrorShown(); }));
    EXPECT_FALSE(manager->lvController->GetNode()->ActiveSelf()) << "never a board from a bad package";
    EXPECT_EQ(game::LoadingManager::Instance()->CurtainState(), "down");
    rt.AdvanceSeconds(0.5);
    int reports = 0;  // of this level: the background downloads of the next ones fail too
    for (auto& e : analytics->Events())
      reports += e.name == "load_level_fail" && e.params == engine::AnalyticsParams{{"levelid", id}};
    EXPECT_EQ(reports, c.reported ? 1 : 0);
    EXPECT_EQ(game::ApplicationModel::HintCnt(), hints);
    if (!c.reported) {
      EXPECT_GE(caseLog.Count(engine::LogLevel::Error), 1);
    }
    if (c.logged) EXPECT_TRUE(caseLog.Has(c.logged, engine::LogLevel::Error));

    // Retry, now with a good package: the level opens.
    engine::Settings::Current().Override("content.server", server.Base());
    // Replaces the answer for the same id, so a retry that succeeds must have asked the server
    // again instead of reusing the bad package.
    PutRemote(id, {200, whole, {}});
    auto* dialog = game::NetWorkErrorManager::Instance();
    auto* window = dialog->GetNode()->GetComponent<game::PopWindow>();
    // TapNode goes through the real hit test, so this also fails if something covers the button.
    ASSERT_TRUE(rt.GetInput().TapNode(window->FindContentChild("ok")));
    ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO"); }));
    EXPECT_FALSE(ErrorShown());
  }

  // Close: back home, board released, curtain lifted.
  PutRemote("999", {404, "", {}});
  manager->GotoLevel(GameType::Main, "999", nullptr);
  ASSERT_TRUE(RunUntil([&] { return ErrorShown(); }));
  rt.AdvanceSeconds(0.5);
  auto* window = game::NetWorkErrorManager::Instance()->GetNode()->GetComponent<game::PopWindow>();
  ASSERT_TRUE(rt.GetInput().TapNode(window->FindContentChild("close")));
  ASSERT_TRUE(RunUntil([&] { return game::LoadingManager::Instance()->CurtainState() == "up"; }));
  rt.AdvanceSeconds(1);
  EXPECT_FALSE(ErrorShown());
  EXPECT_TRUE(Find("Canvas/home")->ActiveSelf());
  EXPECT_FALSE(manager->lvController->GetNode()->ActiveSelf());
  EXPECT_FALSE(Find("Canvas/loading page")->ActiveSelf());
}

TEST_F(FlowTest, BackgroundDownloadsBackOffAndResetAfterASuccess) {
  PutRemote("150", {200, Zip(GoodEntries()), {}});
  std::string failing = GameManager::CreateMD5("151");
  server.Set(failing, {500, "", {}});
  manager->GotoLevel(GameType::Main, "150", nullptr);
  // Holds the clock time at which each new request for level 151 was seen. Seven times are needed
  // for six gaps.
  std::vector<double> at;
  int seen = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        int now = server.Requests(failing);
        if (now > seen) at.push_back(rt.clock.Time());
        seen = now;
        return at.size() == 7;
      },
      6000));
  // Each failure waits 1, 2, 4, 8, 16, 20 s, then one more second, before the same head again.
  const double expected[] = {2, 3, 5, 9, 17, 21};
  // The waits double until they reach 20 s: 16 is followed by 20 and not 32, so with the extra
  // second the last gap is 21. The tolerance leaves room for frame steps and for the time a real
  // request takes.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(at[i + 1] - at[i], expected[i], 0.35) << "gap " << i;

  server.Set(failing, {200, Zip(GoodEntries()), {}});
  ASSERT_TRUE(RunUntil([&] { return ResourcesManager::alreadyCached(151); }, 3000));
  // The failing 151 stayed at the head and held back the others, so a request for 152 shows that
  // the queue moves on after the success.
  std::string next = GameManager::CreateMD5("152");
  ASSERT_TRUE(RunUntil([&] { return server.Requests(next) >= 1; }, 600));
}

TEST_F(FlowTest, QueueAndEvictionRules) {
  // The ten levels after 95 are 96 to 105, but those up to 100 are not downloaded, which leaves
  // five.
  ResourcesManager::AddToPreLoadQ(95);
  EXPECT_EQ(Queue(), (std::vector<int32_t>{101, 102, 103, 104, 105}));
  // 101 to 105 are still queued from the call above and must not appear twice.
  ResourcesManager::AddToPreLoadQ(100);
  EXPECT_EQ(Queue(), (std::vector<int32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
  ResourcesManager::preloadQ().clear();
  auto& loaded = ResourcesManager::loaded();
  loaded.push_back(std::make_unique<game::LoadedABAssets>("a", nullptr, "153", GameType::Main, 0));
  ResourcesManager::AddToPreLoadQ(150);
  EXPECT_EQ(Queue(), (std::vector<int32_t>{151, 152, 154, 155, 156, 157, 158, 159, 160})) << "153 is open";
  loaded.clear();
  ResourcesManager::preloadQ().clear();

  EXPECT_EQ(ResourcesManager::Instance()->getLoadindgStatusLabel(), "\n~");
  // Trim judges main levels against the current one: those below 50 may go, and 50 and later are
  // kept.
  game::ApplicationModel::CurrMainLevelId(50);
  // Moves the scene time to at least 100, so that a daily can be 100 seconds old without a
  // negative load time.
  rt.AdvanceSeconds(100);
  // Rebuilds the list of open packages, with mains numbered from 40, so 15 of them are 40 to 54.
  // No frame runs between this and Trim, so the dailies have exactly the given age.
  auto fill = [&](int mains, int dailies, float dailyAge) {
    loaded.clear();
    float now = float(rt.clock.SceneTime());
    for (int i = 0; i < mains; ++i)
      loaded.push_back(
          std::make_unique<game::LoadedABAssets>("m", nullptr, std::to_string(40 + i), GameType::Main, now));
    for (int i = 0; i < dailies; ++i)
      loaded.push_back(
          std::make_unique<game::LoadedABAssets>("d", nullptr, "20261223-1", GameType::Daily, now - dailyAge));
  };
  fill(15, 5, 100);
  ResourcesManager::Trim();
  EXPECT_EQ(loaded.size(), 20u) << "20 open packages stay";
  // One more than 20 starts the eviction: 10 mains below 50 and 6 dailies aged 100 leave, and 21 -
  // 16 = 5.
  fill(15, 6, 100);
  ResourcesManager::Trim();
  EXPECT_EQ(loaded.size(), 5u) << "main 40..49 and the old dailies go; 50..54 stay";
  // At age 99 the dailies are one second too young to go, so only the 10 mains leave: 21 - 10 =
  // 11.
  fill(15, 6, 99);
  ResourcesManager::Trim();
  EXPECT_EQ(loaded.size(), 11u) << "young dailies stay, and more than 20 may remain";
  // The list is static, so entries left here would count as open packages in whatever runs next.
  loaded.clear();
}
