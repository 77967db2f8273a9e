/*
 * Runs a PreferenceStore on a disk that can be made full or read-only, and checks what stays in
 * memory, what reaches the file and what is reported. On a full disk a setter returns false, yet
 * its value can still be read back. Refused changes are kept and stored together by the next write
 * or retry that succeeds. The tests then open the file anew to see what a restart would find.
 */
#include "FaultyDisk.h"
#include "PreferenceStoreFixture.h"

using engine::PreferenceStore;

namespace {

class PreferenceStoreFault : public PreferenceStoreTest {
 protected:
  std::unique_ptr<PreferenceStore> Reopen(std::unique_ptr<PreferenceStore>& store) {
    // Closing comes first for two reasons: a second store on a file still open finds it locked,
    // and a full disk must still be full here, or closing could store the refused changes that a
    // test expects to be lost.
    store.reset();
    disk.full = false;
    return PreferenceStore::Open(File());
  }
  FaultyDisk disk;
};

}  // namespace

TEST_F(PreferenceStoreFault, AWriteTheDiskRefusesIsNotReportedAsStoredAndStaysInMemory) {
  auto store = PreferenceStore::Open(File());
  EXPECT_TRUE(store->SetInt("coins", 200));
  disk.full = true;
  EXPECT_FALSE(store->SetInt("coins", 120));
  EXPECT_FALSE(store->SetString("board", "GATO"));
  EXPECT_FALSE(store->DeleteKey("coins"));
  EXPECT_FALSE(store->SetInt("coins", 90));
  EXPECT_EQ(store->GetInt("coins"), 90) << "play goes on with what the player did";
  EXPECT_EQ(store->GetString("board"), "GATO");
  EXPECT_TRUE(store->Unsaved());
  // Counted by key, not by call: three of the four refused changes touch coins and one touches
  // board, which makes 2.
  EXPECT_EQ(store->UnsavedCount(), 2u);
  EXPECT_FALSE(store->RetryUnsaved());
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(errors.size(), 1u) << "one line for the run of failures";

  // Space again: the next write or retry stores everything kept back.
  disk.full = false;
  EXPECT_TRUE(store->RetryUnsaved());
  EXPECT_FALSE(store->Unsaved());
  auto reopened = Reopen(store);
  EXPECT_EQ(reopened->GetInt("coins"), 90);
  EXPECT_EQ(reopened->GetString("board"), "GATO");
}

// A later write must never reach the file without the earlier ones it follows: a restart would
// find a mix of old and new state (coins spent, the hint they paid for missing).
TEST_F(PreferenceStoreFault, LaterWritesWaitForTheEarlierOnesSoTheFileIsNeverAMix) {
  auto store = PreferenceStore::Open(File());
  store->SetInt("coins", 200);
  store->SetInt("hints", 0);
  disk.full = true;
  EXPECT_FALSE(store->SetInt("coins", 120));
  disk.full = false;
  EXPECT_TRUE(store->SetInt("hints", 1)) << "stored with the change before it";
  auto reopened = Reopen(store);
  EXPECT_EQ(reopened->GetInt("coins"), 120);
  EXPECT_EQ(reopened->GetInt("hints"), 1);

  // Still full at exit: the file keeps the state before the first refused write, whole.
  reopened->SetString("board", "old");
  disk.full = true;
  reopened->SetInt("coins", 40);
  reopened->SetString("board", "new");
  // Waits behind the refused writes like any other change, so the file keeps coins, hints and
  // board.
  reopened->DeleteAll();
  reopened->SetInt("hints", 7);
  EXPECT_FALSE(reopened->Save());
  auto last = Reopen(reopened);
  EXPECT_EQ(last->GetInt("coins"), 120);
  EXPECT_EQ(last->GetInt("hints"), 1);
  EXPECT_EQ(last->GetString("board"), "old");
  // Refused writes must not make the next opening take the file for a damaged one.
  EXPECT_TRUE(Names("prefs.db.damaged").empty());
}

TEST_F(PreferenceStoreFault, AGroupTheDiskRefusesIsKeptBackWhole) {
  auto store = PreferenceStore::Open(File());
  store->SetInt("coins", 100);
  disk.full = true;
  {
    auto group = store->Together();
    store->SetInt("coins", 150);
    {
      // The end of a nested group stores nothing by itself. Its change joins the outer group, so
      // coins and claimed are kept back or stored as one.
      auto inner = store->Together();
      store->SetInt("claimed", 1);
    }
    EXPECT_FALSE(store->Unsaved()) << "nothing is tried before the outer group ends";
  }
  // The outer group has ended and its write was refused, so both of its changes are waiting.
  EXPECT_EQ(store->UnsavedCount(), 2u);
  disk.full = false;
  EXPECT_TRUE(store->SetString("board", "GATO"));
  auto reopened = Reopen(store);
  EXPECT_EQ(reopened->GetInt("coins"), 150);
  EXPECT_EQ(reopened->GetInt("claimed"), 1);
  EXPECT_EQ(reopened->GetString("board"), "GATO");
}

TEST_F(PreferenceStoreFault, AReadOnlyFileShowsItsValuesAndIsNeverWritten) {
  {
    auto store = PreferenceStore::Open(File());
    store->SetInt("current_levelid", 57);
    store->SetInt("coins", 900);
  }
  const std::string before = ReadBytes(File());
  disk.readOnly = true;
  auto store = PreferenceStore::Open(File());
  EXPECT_FALSE(store->Persistent());
  EXPECT_EQ(store->OpenProblem(), PreferenceStore::Problem::ReadOnly);
  EXPECT_EQ(store->GetInt("current_levelid"), 57) << "the player's progress is not hidden";
  // Changes the value in memory at most; the file must still give 900 at the end.
  store->SetInt("coins", 0);
  // Closed before the bytes are compared, so that a write made on closing would be noticed too.
  store.reset();
  disk.readOnly = false;
  EXPECT_EQ(ReadBytes(File()), before);
  EXPECT_EQ(PreferenceStore::Open(File())->GetInt("coins"), 900);
}

TEST_F(PreferenceStoreFault, AFullDiskAtOpeningIsToldAsFull) {
  disk.full = true;
  auto store = PreferenceStore::Open(File());
  EXPECT_FALSE(store->Persistent());
  EXPECT_EQ(store->OpenProblem(), PreferenceStore::Problem::Full) << store->OpenError();
}

TEST_F(PreferenceStoreFault, TheReasonAStoreKeepsNothingIsKnown) {
  auto first = PreferenceStore::Open(File());
  EXPECT_EQ(first->OpenProblem(), PreferenceStore::Problem::None);
  // The first store has to stay open here, as it is what holds the lock.
  auto second = PreferenceStore::Open(File());
  EXPECT_EQ(second->OpenProblem(), PreferenceStore::Problem::Locked);
  // A plain file stands where the path below needs a folder, so nothing can be opened there.
  WriteBytes(folder / "a file", "x");
  EXPECT_EQ(PreferenceStore::Open(folder / "a file" / "prefs.db")->OpenProblem(), PreferenceStore::Problem::Unreadable);
  // A store asked to live in memory has no opening problem, although it has no file.
  EXPECT_EQ(PreferenceStore::InMemory()->OpenProblem(), PreferenceStore::Problem::None);
}
