/*
 * Damages preference files in several ways and checks that opening one sets the damaged file
 * aside, reports one error and starts an empty store that works. The damage is done behind the
 * store's back, through plain file writes or direct SQL, while no store holds the file. Milder
 * cases follow: an empty file counts as new, and rows of unsuitable types are skipped one by one
 * without giving up the rest.
 */
#include <sqlite3.h>

#include <functional>
#include <random>

#include "tests/engine/PreferenceStoreFixture.h"

using namespace engine;

namespace {

class PreferenceStoreDamage : public PreferenceStoreTest {
 protected:
  // A store spread over many pages, so that cutting the file loses some of them.
  void WriteHealthyStore() {
    auto store = PreferenceStore::Open(File());
    // Makes 300 values of 100 bytes, about 30000 bytes in all, each filled with a letter that
    // follows from its index.
    for (int i = 0; i < 300; ++i) store->SetString("board " + std::to_string(i), std::string(100, 'a' + i % 26));
  }
};

// Changes the file through SQLite directly, past the store's own checks. sqlite3_open creates the
// file if it is missing, which the foreign database cases rely on.
void ExecSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::string Garbage(size_t size) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

struct Damage {
  const char* name;
  std::function<void(const std::filesystem::path&)> apply;
};

}  // namespace

TEST_F(PreferenceStoreDamage, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
  // The second case leaves 50 bytes, half of SQLite's 100-byte header. The last one sets the
  // application id and version but gives prefs other columns, so the numbers alone must not be
  // enough to accept a file.
  const Damage damages[] = {
      {"cut in half", [](auto& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); }},
      {"cut inside the header", [](auto& file) { std::filesystem::resize_file(file, 50); }},
      {"garbage with a garbage log",
       [](auto& file) {
         WriteBytes(file, Garbage(16384));
         WriteBytes(file.string() + "-wal", Garbage(5000));
       }},
      {"another program's database",
       [](auto& file) {
         std::filesystem::remove(file);
         ExecSql(file, "CREATE TABLE scores (name, points); INSERT INTO scores VALUES ('ana', 3);");
       }},
      {"our mark on another table",
       [](auto& file) {
         std::filesystem::remove(file);
         ExecSql(file, "PRAGMA application_id = 1280658767; PRAGMA user_version = 1; CREATE TABLE prefs (a, b);");
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Starts each case in an empty folder, so the copies found below belong to this case.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    errors.clear();
    WriteHealthyStore();
    damage.apply(File());
    // Read after the damage but before Open, which moves the file away.
    std::string damagedBytes = ReadBytes(File());
    bool hadLog = std::filesystem::exists(File().string() + "-wal");
    std::string damagedLog = ReadBytes(File().string() + "-wal");

    auto store = PreferenceStore::Open(File());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
    EXPECT_TRUE(store->Persistent());
    EXPECT_TRUE(store->Keys().empty());

    // The file is kept as found, with its log when it had one.
    auto kept = Names("prefs.db.damaged-");
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 2u);
    EXPECT_TRUE(ReadBytes(folder / kept[0]) == damagedBytes);
    // The log is looked for under the copy's own name plus "-wal", so that SQLite would still find
    // the pair together.
    EXPECT_EQ(std::filesystem::exists(folder / (kept[0] + "-wal")), hadLog || kept.size() == 2);
    EXPECT_TRUE(ReadBytes(folder / (kept[0] + "-wal")) == damagedLog);

    store->SetInt("coins", 200);
    // Closed before opening again, as a second store on a file still in use would be refused.
    store.reset();
    store = PreferenceStore::Open(File());
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins"}));
    EXPECT_EQ(errors.size(), 1u) << "the fresh store opens cleanly";
  }
}

TEST_F(PreferenceStoreDamage, RepeatedDamageKeepsEveryCopy) {
  for (int round = 0; round < 3; ++round) {
    // The sizes 4096, 4097 and 4098 make three different files. Each round overwrites the fresh
    // store that the round before left behind.
    WriteBytes(File(), Garbage(4096 + round));
    PreferenceStore::Open(File());
  }
  auto kept = Names("prefs.db.damaged-");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(errors.size(), 3u);
}

// SQLite takes a file of zero bytes as a new database, so this is no damage and nothing is set
// aside.
TEST_F(PreferenceStoreDamage, EmptyFileIsAFreshStore) {
  WriteBytes(File(), "");
  auto store = PreferenceStore::Open(File());
  EXPECT_TRUE(store->Persistent());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(Names("prefs.db.damaged").empty());
}

TEST_F(PreferenceStoreDamage, EntriesOfForeignTypesAreSkipped) {
  // The temporary store is gone at the end of this statement, so the SQL below finds the file
  // closed.
  PreferenceStore::Open(File())->SetInt("coins", 200);
  ExecSql(File(),
          "INSERT INTO prefs VALUES ('blob', x'00ff'), ('wide int', 5000000000), ('huge real', 1e300),"
          "('small real', 0.5)");
  auto store = PreferenceStore::Open(File());
  // 5000000000 does not fit a 32-bit int and 1e300 does not fit a float, while 0.5 does. The three
  // skipped rows share one warning.
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins", "small real"}));
  EXPECT_EQ(store->GetFloat("small real"), 0.5f);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(errors.empty());
  // A skipped row still occupies its key in the table, so a new write must replace it.
  store->SetInt("wide int", 1);
  store.reset();
  EXPECT_EQ(PreferenceStore::Open(File())->GetInt("wide int"), 1);
}
