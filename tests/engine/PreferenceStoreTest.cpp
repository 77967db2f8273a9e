/*
 * Checks the preference store through its public calls: typed reads with fallbacks, values and
 * deletions after a reopen, refusal of NaN, the switch to memory when a file is unusable, and
 * Save. Tests that reread a file first close the store, by reset or by leaving a block, because a
 * second opener meets a lock and gets memory only. The lists filled by the fixture's log sink show
 * whether the store complained.
 */
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/store/Prefs.h"
#include "tests/engine/PreferenceStoreFixture.h"

using namespace engine;

namespace {

// One key with the type the store should report and the result of the three getters. Where the
// stored type differs, the expected result is the fallback that check passes: -1, -1.5f or "fb".
struct TypedRead {
  const char* key;
  std::optional<PrefType> type;
  int asInt;
  float asFloat;
  std::string asString;
};

}  // namespace

TEST_F(PreferenceStoreTest, ReadWithAnotherTypeGivesTheFallback) {
  auto fill = [](PreferenceStore& store) {
    store.SetInt("int", 42);
    store.SetFloat("float", 2.5f);
    store.SetFloat("whole float", 3.0f);
    store.SetString("text", "¿Qué?");
    store.SetString("digits", "7");
    store.SetString("retyped", "was text");
    // The later write replaces the type along with the value: GetInt then gives 9, and GetString
    // gives "fb" instead of "was text".
    store.SetInt("retyped", 9);
  };
  // Nothing is converted between types: 3.0f is not read as the int 3, nor the string "7" as the
  // int 7. Both give -1 from GetInt.
  const TypedRead reads[] = {
      {"int", PrefType::Int, 42, -1.5f, "fb"},          {"float", PrefType::Float, -1, 2.5f, "fb"},
      {"whole float", PrefType::Float, -1, 3.0f, "fb"}, {"text", PrefType::String, -1, -1.5f, "¿Qué?"},
      {"digits", PrefType::String, -1, -1.5f, "7"},     {"retyped", PrefType::Int, 9, -1.5f, "fb"},
      {"missing", std::nullopt, -1, -1.5f, "fb"},
  };
  auto check = [&](const PreferenceStore& store) {
    for (const auto& read : reads) {
      SCOPED_TRACE(read.key);
      EXPECT_EQ(store.TypeOf(read.key), read.type);
      EXPECT_EQ(store.HasKey(read.key), read.type.has_value());
      EXPECT_EQ(store.GetInt(read.key, -1), read.asInt);
      EXPECT_EQ(store.GetFloat(read.key, -1.5f), read.asFloat);
      EXPECT_EQ(store.GetString(read.key, "fb"), read.asString);
    }
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
  };

  {
    SCOPED_TRACE("in memory");
    auto memory = PreferenceStore::InMemory();
    EXPECT_FALSE(memory->Persistent());
    fill(*memory);
    check(*memory);
  }
  {
    SCOPED_TRACE("file, reopened");
    auto store = PreferenceStore::Open(File());
    ASSERT_TRUE(store->Persistent());
    fill(*store);
    // Releases the file, so that check reads what reached the disk and not what the first store
    // still held.
    store.reset();
    store = PreferenceStore::Open(File());
    check(*store);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceStoreTest, ExtremeAndUnicodeValuesSurviveReopen) {
  const float floats[] = {0.1f,     -0.0f,    FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
                          INFINITY, -INFINITY};
  const std::string texts[] = {"", "¿Ñandú? ñÑ áéíóú ü ¡sí! 🙂", std::string(100'000, 'x') + "Ñ"};
  {
    auto store = PreferenceStore::Open(File());
    store->SetInt("min", INT_MIN);
    store->SetInt("max", INT_MAX);
    for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat("float " + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(texts); ++i) store->SetString("clave ¿Ñ? " + std::to_string(i), texts[i]);
    // The empty string is a valid key and has to survive the reopen like the others.
    store->SetInt("", 5);
  }
  auto store = PreferenceStore::Open(File());
  EXPECT_EQ(store->GetInt("min"), INT_MIN);
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  EXPECT_EQ(store->GetInt(""), 5);
  for (size_t i = 0; i < std::size(floats); ++i) {
    float read = store->GetFloat("float " + std::to_string(i), 99);
    EXPECT_EQ(read, floats[i]) << i;
    // -0.0f == 0.0f holds, so the comparison above would miss a lost sign; signbit tells the two
    // zeros apart.
    EXPECT_EQ(std::signbit(read), std::signbit(floats[i])) << i;
  }
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(store->GetString("clave ¿Ñ? " + std::to_string(i)), texts[i]);
  // Two named ints, 8 floats, 3 strings and the empty key make 14. A larger count would mean stray
  // keys, a smaller one that two keys had merged.
  EXPECT_EQ(store->Keys().size(), 2 + std::size(floats) + std::size(texts) + 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceStoreTest, DeletesSurviveReopen) {
  {
    auto store = PreferenceStore::Open(File());
    store->SetInt("b", 1);
    store->SetString("a", "x");
    store->SetFloat("c", 1.5f);
    store->DeleteKey("b");
    // Deleting an unknown key is harmless: it neither creates the key nor disturbs the remaining
    // two.
    store->DeleteKey("never set");
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"a", "c"}));
  }
  {
    auto store = PreferenceStore::Open(File());
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    // Written after DeleteAll in the same session, so the reopened file must show both the wipe
    // and this later write, in that order.
    store->SetInt("after", 3);
  }
  auto store = PreferenceStore::Open(File());
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"after"}));
}

TEST_F(PreferenceStoreTest, NaNIsRefusedAndTheOldValueKept) {
  auto store = PreferenceStore::Open(File());
  store->SetFloat("revenue", 1.5f);
  store->SetFloat("revenue", std::numeric_limits<float>::quiet_NaN());
  store->SetFloat("never", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store->GetFloat("revenue"), 1.5f);
  EXPECT_FALSE(store->HasKey("never"));
  // One warning for the key that had a value and one for the key that had none. A refused NaN is
  // not an error, so the error list stays empty.
  EXPECT_EQ(warnings.size(), 2u);
  store.reset();
  EXPECT_EQ(PreferenceStore::Open(File())->GetFloat("revenue"), 1.5f);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceStoreTest, CreatesMissingFolders) {
  auto file = folder / "player" / "data" / "prefs.db";
  // The temporary store dies at the end of this statement, which frees the file for the Open that
  // follows.
  PreferenceStore::Open(file)->SetInt("coins", 200);
  auto store = PreferenceStore::Open(file);
  EXPECT_TRUE(store->Persistent());
  EXPECT_EQ(store->GetInt("coins"), 200);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceStoreTest, UnusablePathFallsBackToMemory) {
  WriteBytes(folder / "a file", "not a folder");
  std::filesystem::create_directory(folder / "a folder");
  // Both hold for root too, unlike a folder without write permission.
  const std::filesystem::path paths[] = {folder / "a file" / "prefs.db", folder / "a folder"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    // Cleared for both paths, so that the count below means one error line per failed Open and not
    // a running total.
    errors.clear();
    auto store = PreferenceStore::Open(path);
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(errors.size(), 1u);
    store->SetInt("coins", 7);
    EXPECT_EQ(store->GetInt("coins"), 7);
  }
  EXPECT_EQ(ReadBytes(folder / "a file"), "not a folder");
}

TEST_F(PreferenceStoreTest, SecondOpenerOfAFileInUseGetsMemoryOnly) {
  auto first = PreferenceStore::Open(File());
  first->SetInt("coins", 1);
  auto second = PreferenceStore::Open(File());
  EXPECT_FALSE(second->Persistent());
  // An assertion that stops the test, since the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
  // This write stays in the second store's memory: the file still gives 1 for coins after the
  // reopen.
  second->SetInt("coins", 2);
  first->SetInt("hints", 3);
  first.reset();

  auto reopened = PreferenceStore::Open(File());
  EXPECT_EQ(reopened->GetInt("coins"), 1);
  EXPECT_EQ(reopened->GetInt("hints"), 3);
  EXPECT_TRUE(Names("prefs.db.damaged").empty()) << "a file in use is not damaged";
}

TEST_F(PreferenceStoreTest, SaveFoldsEveryWriteIntoTheFileItself) {
  auto store = PreferenceStore::Open(File());
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
  store->SetString("board", "{\"tiles\":\"ÑAB\"}");
  store->Save();
  // Rewrites a key that is already in the main file, so the second Save must fold in an update as
  // well as the first one's inserts.
  store->SetInt("k0", 100);
  store->Save();

  // The main file alone, without its write-ahead log, must hold everything.
  auto copy = folder / "copy" / "prefs.db";
  std::filesystem::create_directory(copy.parent_path());
  std::filesystem::copy_file(File(), copy);
  auto saved = PreferenceStore::Open(copy);
  // 50 numbered keys and "board"; rewriting k0 adds none.
  EXPECT_EQ(saved->Keys().size(), 51u);
  EXPECT_EQ(saved->GetInt("k0"), 100);
  EXPECT_EQ(saved->GetInt("k49"), 49);
  EXPECT_EQ(saved->GetString("board"), "{\"tiles\":\"ÑAB\"}");
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceStoreTest, GameStoreIsInMemoryUntilOneIsInstalled) {
  // The installed store is shared by the whole program, so a null install first clears whatever an
  // earlier test left there.
  Prefs::Install(nullptr);
  EXPECT_FALSE(Prefs::Store().Persistent());
  Prefs::Store().SetInt("coins", 5);

  Prefs::Install(PreferenceStore::Open(File()));
  EXPECT_TRUE(Prefs::Store().Persistent());
  EXPECT_FALSE(Prefs::Store().HasKey("coins"));
  Prefs::Store().SetInt("coins", 6);

  // Replacing the file store also closes it, which lets the last line open the same file and find
  // 6. The value 5 set in the first memory store does not come back.
  Prefs::Install(nullptr);
  EXPECT_FALSE(Prefs::Store().HasKey("coins"));
  EXPECT_EQ(PreferenceStore::Open(File())->GetInt("coins"), 6);
}
