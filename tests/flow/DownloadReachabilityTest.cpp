#include "FlowFixture.h"
#include "engine/platform/Reachability.h"

// Each download from the content server logs its URL and then the device's reachability, so that a
// failed download reads differently when there was no network at all.
TEST_F(FlowTest, EveryDownloadUrlIsFollowedByTheNetworkReachability) {
  engine::OverrideReachability(engine::NetworkReachability::NotReachable);
  PutRemote("150", {200, Zip(GoodEntries("PERRO"))});
  manager->GotoLevel(game::GameType::Main, "150", nullptr);
  ASSERT_TRUE(RunUntil([&] { return BoardShows("PERRO"); }));
  auto count = [&](const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](auto& line) { return line.text.find(part) != std::string::npos; });
  };
  ASSERT_TRUE(RunUntil([&] { return count("lvid is 151, url is ") == 1; }));  // the background queue
  long urls = count("level 150 downloads from ") + count(", url is ");
  EXPECT_EQ(count("network reachability: NotReachable"), urls);
  // The line right after a URL, among the main thread's own lines (the HTTP thread logs too).
  for (size_t i = 0; i + 1 < log.lines.size(); ++i) {
    if (log.lines[i].text.find("downloads from ") == std::string::npos &&
        log.lines[i].text.find(", url is ") == std::string::npos)
      continue;
    size_t next = i + 1;
    while (next < log.lines.size() && log.lines[next].text.starts_with("GET ")) ++next;
    ASSERT_LT(next, log.lines.size());
    EXPECT_EQ(log.lines[next].text, "network reachability: NotReachable") << log.lines[i].text;
  }
  engine::OverrideReachability(std::nullopt);
}
