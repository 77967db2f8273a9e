/*
 * Checks the player's saved state as ApplicationModel exposes it: balances, prop counts, flags,
 * level progress and the events announced on change. Most tests write through one side and read
 * through the other, using the model's overloaded getters and setters against the raw key-value
 * store, which pins key names and stored forms as well as values. Record ties the parts together:
 * it marks a level passed, raises the total that isInProtect depends on and, for a main level,
 * advances the counter before announcing it. Two closing tests cover the package URL prefix and
 * the game type names.
 */
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/core/Settings.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "support/LogCapture.h"

using game::ApplicationModel;
using game::GameConstant;
using game::GameType;

namespace {

using PlayerModel = CoreTest;

// The values come from the getters' defaults, not from a first-run write, as the store is still
// empty after all the reads.
TEST_F(PlayerModel, FreshInstallReadsTheNewPlayerState) {
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 200);
  EXPECT_EQ(ApplicationModel::HintCnt(), 2);
  EXPECT_EQ(ApplicationModel::DeleteCnt(), 2);
  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), 1);
  EXPECT_TRUE(ApplicationModel::sound());
  EXPECT_TRUE(ApplicationModel::music());
  EXPECT_FALSE(ApplicationModel::tutor1Finished());
  EXPECT_FALSE(ApplicationModel::tutor2Finished());
  EXPECT_FALSE(ApplicationModel::tutor3Finished());
  EXPECT_FALSE(ApplicationModel::tutor4Finished());
  EXPECT_TRUE(ApplicationModel::isInProtect());
  EXPECT_TRUE(store().Keys().empty()) << "reading writes nothing";
}

TEST_F(PlayerModel, CoinBalanceIsFlooredAtZeroAndTheStoredValueAnnounced) {
  std::vector<int> heard;
  game::MessageCenter::OnDiamondCntChange.Add([&](int to) { heard.push_back(to); });
  // A negative balance is replaced by 0 before it is stored, so -5 reaches both the store and the
  // listeners as 0.
  for (auto [written, stored] : {std::pair{250, 250}, {0, 0}, {-5, 0}, {INT_MIN, 0}}) {
    ApplicationModel::DiamondCnt(written);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store().GetInt(GameConstant::DiamondCnt, -1), stored) << written;
    EXPECT_EQ(ApplicationModel::DiamondCnt(), stored) << written;
  }
  // One announcement per write, even when the balance stays at 0; listeners cannot take a call as
  // proof of a change.
  EXPECT_EQ(heard, (std::vector<int>{250, 0, 0, 0}));
}

// Unlike the coin balance, a prop count is not floored when written: -1 is stored and announced as
// -1, and the limit applies on reading.
TEST_F(PlayerModel, PropCountsAreStoredAsGivenAndAnnouncedOnTheirOwnSlot) {
  std::vector<std::string> heard;
  game::MessageCenter::OnHintCntChanged.Assign([&](int to) { heard.push_back("hint " + std::to_string(to)); });
  game::MessageCenter::OnDeleteCntChanged.Assign([&](int to) { heard.push_back("delete " + std::to_string(to)); });
  ApplicationModel::HintCnt(5);
  ApplicationModel::DeleteCnt(0);
  ApplicationModel::HintCnt(-1);
  EXPECT_EQ(heard, (std::vector<std::string>{"hint 5", "delete 0", "hint -1"}));
  EXPECT_EQ(store().GetInt(GameConstant::HintCount), -1);
  EXPECT_EQ(ApplicationModel::DeleteCnt(), 0);
}

TEST_F(PlayerModel, CountsOutsideTheirRangeReadAsTheirNearestBound) {
  // Each name is an overloaded getter and setter; the pointer type of the read field selects the
  // one without arguments.
  const struct {
    const char* key;
    int32_t (*read)();
    int32_t lowest;
  } counts[] = {{GameConstant::CurrentLevelId, ApplicationModel::CurrMainLevelId, 1},
                {GameConstant::DiamondCnt, ApplicationModel::DiamondCnt, 0},
                {GameConstant::HintCount, ApplicationModel::HintCnt, 0},
                {GameConstant::DeleteCount, ApplicationModel::DeleteCnt, 0}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.key);
    for (int stored : {INT_MIN, -1, 0}) {
      store().SetInt(c.key, stored);
      // With -1 stored, the level counter reads 1 and the other counts read 0. The store is set
      // directly because the coin setter would already have floored the value.
      EXPECT_EQ(c.read(), std::max(stored, c.lowest)) << stored;
    }
    store().SetInt(c.key, INT_MAX);
    EXPECT_EQ(c.read(), INT_MAX);
  }
  // A main level counter of 0 plays level 1.
  store().SetInt(GameConstant::CurrentLevelId, 0);
  EXPECT_EQ(game::GameManager::MainLevelIdFor(ApplicationModel::CurrMainLevelId()), "1");
}

// Ties a stored key to its accessors. The getter and setter share a name, so the same expression
// fills both pointers and each pointer's type picks the overload.
struct Flag {
  const char* key;
  bool (*read)();
  void (*write)(bool);
  bool whenAbsent;
};

// The keys are literals instead of shared constants, so changing one in the model, which would
// orphan values already saved, fails here. The last two flags default to true, the tutorial ones
// to false.
const Flag kFlags[] = {
    {"tutor1_finished", ApplicationModel::tutor1Finished, ApplicationModel::tutor1Finished, false},
    {"tutor2_finished", ApplicationModel::tutor2Finished, ApplicationModel::tutor2Finished, false},
    {"tutor3_finished", ApplicationModel::tutor3Finished, ApplicationModel::tutor3Finished, false},
    {"tutor4_finished", ApplicationModel::tutor4Finished, ApplicationModel::tutor4Finished, false},
    {"SoundSwitch", ApplicationModel::sound, ApplicationModel::sound, true},
    {"misic", ApplicationModel::music, ApplicationModel::music, true},
};

TEST_F(PlayerModel, OnlyAStoredOneReadsTrue) {
  for (const Flag& flag : kFlags) {
    // Only exactly 1 is true. A stored 2 reads false even for a flag whose default is true,
    // because the default applies only when no integer is stored.
    for (auto [stored, reads] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
      store().SetInt(flag.key, stored);
      EXPECT_EQ(flag.read(), reads) << flag.key << " = " << stored;
    }
    store().DeleteKey(flag.key);
    EXPECT_EQ(flag.read(), flag.whenAbsent) << flag.key << " absent";
    // Text under the key is treated like an absent key, not parsed: "1" leaves a tutorial flag
    // false and the sound flag true.
    store().SetString(flag.key, "1");
    EXPECT_EQ(flag.read(), flag.whenAbsent) << flag.key << " holding text";
  }
}

TEST_F(PlayerModel, FlagsAreWrittenAsOneOrZeroUnderTheirOwnKey) {
  for (const Flag& flag : kFlags) {
    // The non-default value goes first, so a setter that did nothing would be caught. The default
    // written next must also be stored explicitly, not expressed by leaving the key out.
    flag.write(!flag.whenAbsent);
    EXPECT_EQ(store().GetInt(flag.key, -1), flag.whenAbsent ? 0 : 1) << flag.key;
    flag.write(flag.whenAbsent);
    EXPECT_EQ(store().GetInt(flag.key, -1), flag.whenAbsent ? 1 : 0) << flag.key;
  }
  EXPECT_EQ(store().Keys().size(), std::size(kFlags)) << "no flag writes another's key";
}

// Subscribes to user properties before the test body runs and keeps what was announced. It also
// reads the level counter inside the callback, which is the only moment at which the order of
// storing and announcing can be observed.
class Recording : public CoreTest {
 protected:
  Recording() {
    ApplicationModel::OnUserProperty.Add([this](const std::string& name, const std::string& value) {
      properties.emplace_back(name, value);
      counterWhenAnnounced = ApplicationModel::CurrMainLevelId();
    });
  }

  std::vector<std::pair<std::string, std::string>> properties;
  int counterWhenAnnounced = 0;
  LogCapture log;
};

// From level 7 and a total of 3, one completion gives counter 8 and total 4. The announced
// max_level is the new counter, not the level just finished, and setting the counter directly
// announces nothing.
TEST_F(Recording, MainLevelAdvancesTheCounterAndSetsMaxLevel) {
  ApplicationModel::CurrMainLevelId(7);
  store().SetInt(GameConstant::PlayedTotalLevel, 3);
  EXPECT_FALSE(ApplicationModel::isLevelUnlocked("7"));

  ApplicationModel::Record(GameType::Main, "7");

  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), 8);
  EXPECT_EQ(store().GetInt("game_level_passed_7"), 1);
  EXPECT_TRUE(ApplicationModel::isLevelUnlocked("7"));
  EXPECT_EQ(store().GetInt("played_total_levels"), 4);
  // Asserted before indexing, as reading element 0 of an empty vector would be undefined.
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0], (std::pair<std::string, std::string>{"max_level", "8"}));
  EXPECT_EQ(counterWhenAnnounced, 8) << "announced after the counter moved";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(log.lines[0].text, "will record game_level_passed_7");
}

// The same puzzle recorded twice raises the total by two, so the total counts completions rather
// than distinct levels. The passed mark belongs to the full id: suffix -2 does not unlock -1.
TEST_F(Recording, DailyPuzzleLeavesTheCounterAndEveryReplayCounts) {
  ApplicationModel::CurrMainLevelId(12);
  ApplicationModel::Record(GameType::Daily, "20230307-2", {2023, 3, 7});
  ApplicationModel::Record(GameType::Daily, "20230307-2", {2023, 3, 7});

  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), 12);
  EXPECT_TRUE(ApplicationModel::isLevelUnlocked("20230307-2"));
  EXPECT_FALSE(ApplicationModel::isLevelUnlocked("20230307-1"));
  EXPECT_EQ(store().GetInt("played_total_levels"), 2);
  EXPECT_TRUE(properties.empty());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].text, "will record game_level_passed_20230307-2");
}

// Adding one to INT_MAX would be signed overflow, which is undefined, so both counters must stay
// at their maximum. A negative total would also bring the protection back.
TEST_F(Recording, CountersSaturateInsteadOfOverflowing) {
  ApplicationModel::CurrMainLevelId(INT_MAX);
  store().SetInt(GameConstant::PlayedTotalLevel, INT_MAX);
  ApplicationModel::Record(GameType::Main, "1473");
  EXPECT_EQ(ApplicationModel::CurrMainLevelId(), INT_MAX);
  EXPECT_EQ(store().GetInt(GameConstant::PlayedTotalLevel), INT_MAX);
  EXPECT_FALSE(ApplicationModel::isInProtect());
}

// Passed marks follow the same rule as the flags: neither another number nor the text "1" counts.
TEST_F(PlayerModel, OnlyAStoredOneMarksALevelPassed) {
  store().SetInt("game_level_passed_3", 2);
  store().SetString("game_level_passed_4", "1");
  EXPECT_FALSE(ApplicationModel::isLevelUnlocked("3"));
  EXPECT_FALSE(ApplicationModel::isLevelUnlocked("4"));
}

TEST_F(PlayerModel, ProtectionEndsAtTheFifthCompletionOfAnyMode) {
  // Odd numbers are recorded as main levels and even ones as daily puzzles, two of each, so
  // neither mode alone reaches the limit of five.
  for (int i = 1; i <= 4; ++i) ApplicationModel::Record(i % 2 ? GameType::Main : GameType::Daily, std::to_string(i));
  EXPECT_TRUE(ApplicationModel::isInProtect()) << "four completions";
  ApplicationModel::Record(GameType::Daily, "20230101-1");
  EXPECT_FALSE(ApplicationModel::isInProtect()) << "five completions";
}

TEST(GameConstant, PackageUrlPrefixFollowsTheContentServerSetting) {
  engine::Settings& settings = engine::Settings::Current();
  // Settings::Current is shared by the whole process, so its values are saved here and loaded
  // again at the end. The checks between use EXPECT, which lets the restore run after a failure.
  nlohmann::json saved = settings.Values();
  // One base ends in a slash and the other does not; both must be joined to the path with exactly
  // one.
  for (auto [base, prefix] : {std::pair{"https://cdn.example.org/", "https://cdn.example.org/lumo_es/assets_network/"},
                              {"http://127.0.0.1:9000", "http://127.0.0.1:9000/lumo_es/assets_network/"}}) {
    settings.Override("content.server", base);
    EXPECT_EQ(GameConstant::commonUrlHearer(), prefix) << base;
  }
  settings.LoadJson(saved);
}

// The names are compared as literal lower-case text, so renaming an enumerator does not alter what
// is expected here.
TEST(GameType, AnalyticsNames) {
  EXPECT_EQ(game::GameTypeName(GameType::Daily), "daily");
  EXPECT_EQ(game::GameTypeName(GameType::Main), "main");
}

}  // namespace
