/*
 * Checks how a player's progress moves between devices: which preference keys travel, how a
 * document replaces a store's progress, what the confirmation says, and whether an import survives
 * being killed. Collect filters a store into a document, and Replace clears the travelling keys of
 * the target before writing the document's. The first tests use in-memory stores, while the last
 * one opens a real file from a child process and inspects it in the parent after the kill.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/PreferenceStore.h"
#include "game/settings/ProgressTransfer.h"

namespace ProgressTransfer = game::ProgressTransfer;

namespace {

// Many keys are matched by a prefix with a varying rest, such as a level, a date or an index. The
// bare prefix "game_level_passed_" names no level and stays, whereas "today_only_gift_purchased_"
// travels with nothing after its underscore.
TEST(ProgressTransferTest, ThePlayersOwnKeysTravelAndTheDevicesStay) {
  for (const char* travels : {"game_diamond",
                              "hint_count",
                              "delete_count",
                              "current_levelid",
                              "tutor3_finished",
                              "SoundSwitch",
                              "misic",
                              "game_level_passed_57",
                              "game_level_passed_20260301-2",
                              "game_saved_data_58",
                              "today_login_2026_03_01",
                              "log_in_days_record",
                              "daily_date_unlocked_20260228",
                              "gift_claimed_2026-03-1",
                              "task_count_3",
                              "task_count_2026-3-1-2",
                              "task_claimed_3_1",
                              "task_showd_3_1",
                              "coin_240_purchased",
                              "today_only_gift_purchased_",
                              "adremoved",
                              "variant_name",
                              "played_total_levels",
                              "shop_free20260301"})
    EXPECT_TRUE(ProgressTransfer::Travels(travels)) << travels;
  for (const char* stays : {"player_first_open_event", "first_open_logged", "uac_open_times", "uac_first_open_time",
                            "lifeTimeInterCnt", "ad_revenue_cache", "game_level_passed_", "something_else"})
    EXPECT_FALSE(ProgressTransfer::Travels(stays)) << stays;
}

TEST(ProgressTransferTest, AReplacementTakesTheDocumentsProgressAndKeepsTheDevicesOwn) {
  auto from = engine::PreferenceStore::InMemory();
  from->SetInt("game_diamond", 1500);
  from->SetInt("current_levelid", 40);
  from->SetFloat("task_count_9", 2.5f);
  from->SetString("game_saved_data_40", R"({"letters":[]})");
  from->SetInt("player_first_open_event", 1);
  auto document = ProgressTransfer::Collect(*from);
  // Five keys were set, but player_first_open_event belongs to the device, so Collect takes four,
  // across ints, floats and strings.
  EXPECT_EQ(document.Size(), 4u);
  document.ints["first_open_logged"] = 1;  // a crafted document: not the player's progress

  auto to = engine::PreferenceStore::InMemory();
  to->SetInt("game_diamond", 90);
  to->SetInt("game_level_passed_3", 1);  // this device's own progress: replaced, so gone
  to->SetInt("uac_open_times", 12);
  // Replace applies the key filter to the document too, so first_open_logged, put in after
  // Collect, is not written. Coins go from 90 to 1500, the passed level 3 disappears because the
  // document lacks it, and uac_open_times keeps its 12.
  ASSERT_TRUE(ProgressTransfer::Replace(*to, document));
  EXPECT_EQ(to->GetInt("game_diamond"), 1500);
  EXPECT_EQ(to->GetInt("current_levelid"), 40);
  EXPECT_EQ(to->GetFloat("task_count_9"), 2.5f);
  EXPECT_EQ(to->GetString("game_saved_data_40"), R"({"letters":[]})");
  EXPECT_FALSE(to->HasKey("game_level_passed_3"));
  EXPECT_EQ(to->GetInt("uac_open_times"), 12);
  EXPECT_FALSE(to->HasKey("player_first_open_event"));
  EXPECT_FALSE(to->HasKey("first_open_logged"));
}

// A day counts as finished when both its "-1" and "-2" levels are passed: 20260301 and 20260303
// do, 20260302 has only the first, and level 11 is no date, which makes 2. An empty document gives
// a new player's values, level 1 and 200 coins.
TEST(ProgressTransferTest, TheConfirmationNamesLevelCoinsAndFinishedDays) {
  protocol::ProgressDocument document;
  document.ints = {{"current_levelid", 12},
                   {"game_diamond", 640},
                   {"game_level_passed_20260301-1", 1},
                   {"game_level_passed_20260301-2", 1},
                   {"game_level_passed_20260302-1", 1},  // half a day
                   {"game_level_passed_20260303-1", 1},
                   {"game_level_passed_20260303-2", 1},
                   {"game_level_passed_11", 1}};
  auto summary = ProgressTransfer::Summarise(document);
  EXPECT_EQ(summary.level, 12);
  EXPECT_EQ(summary.coins, 640);
  EXPECT_EQ(summary.daysFinished, 2);
  auto fresh = ProgressTransfer::Summarise({});
  EXPECT_EQ(fresh.level, 1);
  EXPECT_EQ(fresh.coins, 200);
  EXPECT_EQ(fresh.daysFinished, 0);
  EXPECT_EQ(ProgressTransfer::ConfirmationText(fresh, summary),
            "Este dispositivo (nivel 1, 200 monedas y 0 días completados) pasará a tener el progreso del código "
            "(nivel 12, 640 monedas y 2 días completados). El progreso actual se perderá. ¿Continuar?");
}

// Progress of one of two kinds, each over many keys, so that an import takes long enough to be
// killed in the middle of it.
constexpr int kKeys = 3000;
// The two kinds share no level keys: kind 1 uses 100000 to 102999 and kind 2 uses 200000 to
// 202999. Coins and saved text differ as well, so a store holding parts of both matches neither.
protocol::ProgressDocument Progress(int kind) {
  protocol::ProgressDocument document;
  for (int i = 0; i < kKeys; ++i) document.ints["game_level_passed_" + std::to_string(kind * 100000 + i)] = 1;
  document.ints["game_diamond"] = kind == 1 ? 111 : 222;
  document.strings["game_saved_data_7"] = kind == 1 ? "uno" : "dos";
  return document;
}

// Each round forks a child that imports without end, kills it, and reopens the file. What is found
// has to be entirely kind 1 or entirely kind 2; which of them depends on the moment of the kill,
// so both are accepted.
TEST(ProgressTransferTest, AnImportKilledAtAnyPointLeavesTheOldProgressOrTheNew) {
  const auto folder = std::filesystem::temp_directory_path() / ("lumo-import-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  const auto file = folder / "prefs.db";
  {
    // The inner block closes the store before the first fork, so no open database handle is
    // carried into a child.
    auto store = engine::PreferenceStore::Open(file);
    ASSERT_TRUE(ProgressTransfer::Replace(*store, Progress(1)));
    store->SetInt("uac_open_times", 5);
  }
  // The child imports the two kinds by turns and reports each import that returned; the parent
  // kills it at a point of the table: before its first import, during one, between two.
  int reported = 0;
  for (int killAfter : {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 5, 5, 8, 8}) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      // The child opens its own store after the fork rather than sharing one with the parent.
      auto store = engine::PreferenceStore::Open(file);
      // The child leaves through _exit, which skips the exit handlers and buffered output it
      // inherited from the test process.
      if (!store->Persistent()) _exit(2);
      char ready = 'r';
      if (write(pipeEnds[1], &ready, 1) != 1) _exit(3);
      for (int round = 0;; ++round) {
        // Even rounds import kind 2 and odd ones kind 1, so successive imports always have
        // something to replace.
        ProgressTransfer::Replace(*store, Progress(round % 2 == 0 ? 2 : 1));
        if (write(pipeEnds[1], &ready, 1) != 1) _exit(3);
      }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 and the assertion fail, instead of blocking for good.
    close(pipeEnds[1]);
    char got;
    // Reads one byte more than killAfter, because the first only says that the store is open. With
    // killAfter at 2, three bytes are read: ready, then two finished imports.
    for (int i = 0; i <= killAfter; ++i) ASSERT_EQ(read(pipeEnds[0], &got, 1), 1);
    // Spin a varying while, so that the kill lands at another point of the next import each time.
    for (volatile int spin = 0; spin < (reported++ % 4) * 200000; spin = spin + 1) {
    }
    kill(child, SIGKILL);
    // Waiting until the child is really gone matters before the file is opened again, as the
    // signal is delivered asynchronously; it also reaps the process.
    waitpid(child, nullptr, 0);
    close(pipeEnds[0]);

    auto store = engine::PreferenceStore::Open(file);
    ASSERT_TRUE(store->Persistent());
    int coins = store->GetInt("game_diamond");
    ASSERT_TRUE(coins == 111 || coins == 222) << coins;
    // The coins decide which kind to expect, and the text and the full set of ints then have to
    // agree with it. One level key missing or left over from the other kind breaks the comparison.
    int kind = coins == 111 ? 1 : 2;
    SCOPED_TRACE(testing::Message() << "killed after " << killAfter << " imports, found kind " << kind);
    EXPECT_EQ(store->GetString("game_saved_data_7"), kind == 1 ? "uno" : "dos");
    EXPECT_EQ(ProgressTransfer::Collect(*store).ints, Progress(kind).ints);
    EXPECT_EQ(store->GetInt("uac_open_times"), 5) << "the device's own keys are never touched";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
