/*
 * Covers an advertising id that is kept in a file, the reachability derived from a list of network
 * interfaces, and the country part of a locale. The id arrives through a callback on another
 * thread, so its tests go through Ask, which turns a request into a blocking call. Reachability is
 * tested first on made-up lists and then on the machine's own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/platform/AdvertisingId.h"
#include "engine/platform/Device.h"
#include "engine/platform/Reachability.h"

using namespace engine;

namespace {

// An id asked for and waited for; also the thread it came on.
struct Asked {
  std::string id;
  std::thread::id thread;
};

// Blocks until the id arrives, for at most 5 s, and gives an empty Asked if none does. The
// predicate makes an answer that came before the wait began count as well.
Asked Ask(AdvertisingIds& ids) {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Asked> asked;
  ids.Request([&](const std::string& id) {
    std::lock_guard lock(mutex);
    asked = Asked{id, std::this_thread::get_id()};
    // Notified under the lock, so Ask cannot wake, return and destroy the condition variable while
    // this call still uses it.
    answered.notify_all();
  });
  std::unique_lock lock(mutex);
  answered.wait_for(lock, std::chrono::seconds(5), [&] { return asked.has_value(); });
  return asked.value_or(Asked{});
}

class AdvertisingIdTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running side by side out of each other's
  // folder.
  AdvertisingIdTest()
      : folder(std::filesystem::temp_directory_path() / ("lumo-adid-" + std::to_string(::getpid()))),
        file(folder / "advertising_id") {
    std::filesystem::create_directories(folder);
  }
  ~AdvertisingIdTest() override { std::filesystem::remove_all(folder); }
  // folder must be declared first, because file is built from it.
  std::filesystem::path folder, file;
};

}  // namespace

TEST_F(AdvertisingIdTest, MadeOnceKeptInTheDataFolderAndAnsweredFromAnotherThread) {
  Asked first;
  {
    DesktopAdvertisingIds ids(file);
    first = Ask(ids);
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_TRUE(DesktopAdvertisingIds::WellFormed(first.id)) << first.id;
    EXPECT_EQ(Ask(ids).id, first.id);
  }
  // The first service is gone by now, so the same id has to come from the file.
  DesktopAdvertisingIds nextLaunch(file);
  EXPECT_EQ(Ask(nextLaunch).id, first.id);
}

TEST_F(AdvertisingIdTest, ADamagedFileGetsANewId) {
  // The third text has the shape of an id, but its third group starts with 1 where a version 4 id
  // has 4.
  for (const char* damaged : {"", "not an id", "3f2a9c1e-77b4-1d1a-9e2f-5c6d7e8f9a0b", "\xff\xfe"}) {
    std::ofstream(file, std::ios::trunc) << damaged;
    DesktopAdvertisingIds ids(file);
    std::string id = Ask(ids).id;
    EXPECT_TRUE(DesktopAdvertisingIds::WellFormed(id)) << damaged;
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, id);
  }
}

TEST_F(AdvertisingIdTest, AFolderThatCannotBeWrittenStillGivesAnIdForTheRun) {
  DesktopAdvertisingIds ids(folder / "missing" / "advertising_id");
  std::string id = Ask(ids).id;
  EXPECT_TRUE(DesktopAdvertisingIds::WellFormed(id));
  EXPECT_EQ(Ask(ids).id, id);
}

TEST(AdvertisingIdMakeTest, IdsAreRandomVersionFourAndNeverCarryFourZeros) {
  std::set<std::string> made;
  for (int i = 0; i < 2000; ++i) {
    std::string id = DesktopAdvertisingIds::Make();
    ASSERT_TRUE(DesktopAdvertisingIds::WellFormed(id)) << id;
    ASSERT_EQ(id.find("0000"), std::string::npos) << id;
    made.insert(id);
  }
  EXPECT_EQ(made.size(), 2000u);
}

TEST(ReachabilityTest, AnyInterfaceUpOtherThanLoopbackIsALocalNetwork) {
  struct Case {
    std::vector<NetworkInterface> interfaces;
    NetworkReachability expected;
  };
  // After the name come whether the interface is up and whether it is loopback. One that is down
  // counts for nothing, so lo beside a dead eth0 is still not reachable.
  const Case cases[] = {
      {{}, NetworkReachability::NotReachable},
      {{{"lo", true, true}}, NetworkReachability::NotReachable},
      {{{"lo", true, true}, {"eth0", false, false}}, NetworkReachability::NotReachable},
      {{{"lo", true, true}, {"wlan0", true, false}}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {{{"docker0", false, false}, {"eth0", true, false}}, NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  for (const auto& c : cases) EXPECT_EQ(ReachabilityOf(c.interfaces), c.expected) << c.interfaces.size();
}

TEST(ReachabilityTest, ThisMachineListsItsLoopbackAndATestCanSetTheAnswer) {
  auto interfaces = ListNetworkInterfaces();
  EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(), [](auto& i) { return i.loopback; }));
  EXPECT_EQ(CurrentReachability(), ReachabilityOf(interfaces));
  // The made-up lists above never lead to the carrier value, so reading it back shows that the
  // override wins. It holds for the whole process and must be cleared for later tests.
  OverrideReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(CurrentReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  OverrideReachability(std::nullopt);
  EXPECT_EQ(CurrentReachability(), ReachabilityOf(interfaces));
}

TEST(DeviceCountryTest, TheCountryOfALocaleInUpperCase) {
  // What follows a dot or an at sign is ignored, and a region must be letters, so 419 gives no
  // country.
  const std::pair<const char*, const char*> cases[] = {
      {"es_ES.UTF-8", "ES"}, {"es_mx", "MX"}, {"en-US", "US"}, {"de_DE@euro", "DE"}, {"es", ""},
      {"C.UTF-8", ""},       {"es_419", ""},  {"", ""},
  };
  for (auto [locale, country] : cases) EXPECT_EQ(CountryOfLocale(locale), country) << locale;
}
