#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "engine/core/Settings.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Input.h"
#include "game/economy/StoreConfirmDialog.h"
#include "support/LogCapture.h"

using engine::LogLevel;
using Result = std::pair<bool, std::string>;

namespace {

// A file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // store reads it.
  std::ofstream(file) << text;
}

// The real confirm dialog under a canvas, answering a sandbox store.
class SandboxTest : public EconomyTest {
 protected:
  SandboxTest() : store(InstallSandbox()) {}

  // Builds the dialog on first use and runs a frame so it can start. A test that wants a purchase
  // to wait for an answer has to call this first, as a store with nothing to ask refuses the
  // purchase.
  game::StoreConfirmDialog* Dialog() {
    if (!game::StoreConfirmDialog::Instance()) {
      auto* canvas = engine::Layouts::Build({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
      engine::Layouts::Instantiate("store_confirm", canvas);
      rt->Frame();
    }
    return game::StoreConfirmDialog::Instance();
  }
  void Tap(const char* path) {
    engine::Node* node = Dialog()->GetNode()->Find(path);
    ASSERT_TRUE(rt->GetInput().TapNode(node)) << path;
    rt->Frame();
  }

  // Refers to the store installed by the constructor, so it must not be used once a test has
  // installed another.
  engine::SandboxStore& store;
};

}  // namespace

TEST_F(SandboxTest, TheConfigCataloguePricesEveryProductTheGameSells) {
  engine::Settings settings;
  ASSERT_TRUE(settings.LoadFile(std::filesystem::path(LUMO_RESOURCE_DIR) / "config/lumo.json"));
  auto prices = engine::SandboxStore::PricesFrom(settings);
  for (const char* product : game::GameConstant::StoreProducts)
    EXPECT_TRUE(prices[product].ends_with(",99 €")) << product << " has no euro price: " << prices[product];
  EXPECT_EQ(prices.size(), 13u);
}

TEST_F(SandboxTest, APriceThatIsNoAmountInEurosLeavesItsProductOut) {
  engine::Settings settings;
  settings.LoadJson({{"store", {{"products", {{"240 Coins", 0.99}, {"500 Coins", "$1.99"}, {"RemoveAds", -3}}}}}});
  LogCapture log;
  auto prices = engine::SandboxStore::PricesFrom(settings);
  EXPECT_EQ(prices, (std::map<std::string, std::string>{{"240 Coins", "0,99 €"}}));
  EXPECT_TRUE(log.Has("500 Coins is not an amount in euros"));
  EXPECT_TRUE(log.Has("RemoveAds is not an amount in euros"));
}

TEST_F(SandboxTest, TheDialogShowsTheProductAndBuysOrCancelsOnTapOrTheBackKey) {
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_FALSE(Dialog()->IsShowing());
  struct Case {
    const char* button;  // null: the back key
    bool bought;
  };
  for (Case c : {Case{"content/buy", true}, Case{"content/cancel", false}, Case{nullptr, false}}) {
    Results results;
    Glue().Purchase("500 Coins", results.Callback());
    rt->Frame();
    ASSERT_TRUE(Dialog()->IsShowing());
    EXPECT_EQ(Dialog()->productName->GetText(), "500 monedas");
    EXPECT_EQ(Dialog()->price->GetText(), "1,99 €");
    EXPECT_TRUE(results.got.empty()) << "nothing before the answer";
    if (c.button) {
      Tap(c.button);
    } else {
      ASSERT_TRUE(engine::BackHandler::GoBack());
      rt->Frame();
    }
    EXPECT_EQ(results.got, (std::vector<Result>{{c.bought, "500 Coins"}})) << (c.button ? c.button : "back");
    EXPECT_FALSE(Dialog()->IsShowing());
    EXPECT_FALSE(store.Pending());
  }
  EXPECT_FALSE(std::filesystem::exists(store.OwnedFile())) << "a consumable keeps no ownership";
}

TEST_F(SandboxTest, AnAnswerSetAheadSkipsTheDialog) {
  Dialog();
  Results results;
  store.AnswerNext(true);
  Glue().Purchase("500 Coins", results.Callback());
  EXPECT_EQ(results.got, (std::vector<Result>{{true, "500 Coins"}}));
  EXPECT_FALSE(Dialog()->IsShowing());

  // The answer set ahead was used up by the first purchase, so this one waits.
  Glue().Purchase("500 Coins", results.Callback());
  EXPECT_TRUE(store.Pending());
  store.AnswerNext(false);  // answers the open confirm
  EXPECT_EQ(results.got.back(), (Result{false, "500 Coins"}));
}

TEST_F(SandboxTest, RefusesWhatItCannotSell) {
  std::vector<std::pair<std::string, std::string>> failures;
  // Listens on the store itself, without the manager. Each step below removes the reason for the
  // previous refusal and so reaches the next one.
  store.onPurchaseFailed.Add(
      [&](const engine::Product& p, const std::string& reason) { failures.emplace_back(p.name, reason); });
  store.Purchase("500 Coins");
  EXPECT_EQ(failures.back(), (std::pair<std::string, std::string>{"500 Coins", "the store is not initialised"}));
  // Mega Bundle1 is asked for here but has no price in this sandbox, so buying it is still
  // refused.
  store.Initialize({"500 Coins", "Mega Bundle1"});
  store.Purchase("Mega Bundle1");
  EXPECT_EQ(failures.back().second, "the product is not in the catalogue");
  store.Purchase("500 Coins");
  EXPECT_EQ(failures.back().second, "nothing can ask the player to confirm");
  // An empty listener is enough to count as someone to ask. It never answers, so the next purchase
  // stays pending and blocks the one after it.
  store.onConfirm.Add([](const engine::Product&) {});
  store.Purchase("500 Coins");
  store.Purchase("RemoveAds");
  EXPECT_EQ(failures.back(),
            (std::pair<std::string, std::string>{"RemoveAds", "another purchase is waiting for its confirm"}));
  EXPECT_EQ(store.Pending()->name, "500 Coins");
}

TEST_F(SandboxTest, RemoveAdsOwnershipOutlivesTheStoreForStartUpAndRestore) {
  Results results;
  store.AnswerNext(true);
  Glue().Purchase("RemoveAds", results.Callback());
  ASSERT_EQ(results.got, (std::vector<Result>{{true, "RemoveAds"}}));
  ASSERT_TRUE(std::filesystem::exists(store.OwnedFile()));

  // A reinstall: no local flag, a new store on the same data folder.
  engine::Prefs::Install(nullptr);
  NewRuntime();
  auto& again = InstallSandbox();
  EXPECT_FALSE(again.IsOwned("RemoveAds")) << "known only once initialised";
  // The first call in the new runtime creates the manager, which initialises the store and checks
  // what is owned.
  Glue();
  EXPECT_TRUE(again.IsOwned("RemoveAds"));
  EXPECT_TRUE(AdsRemoved()) << "the start-up ownership check";

  // Clears the flag again, so that only the restore can set it this time.
  engine::Prefs::Install(nullptr);
  int restored = 0;
  Glue().Restore([&restored] { ++restored; });
  EXPECT_TRUE(AdsRemoved()) << "the restore's completion takes the no-caller path";
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(alerts->Shown().size(), 1u);
}

TEST_F(SandboxTest, ADamagedOwnershipFileIsKeptAsideAndNothingIsOwned) {
  const auto file = store.OwnedFile();
  int n = 0;
  // One text that is not JSON and three that are but have the wrong shape: a string in place of
  // the list, a list at the top, and a number among the names. The last shows that one bad entry
  // makes the whole file count as damaged, although RemoveAds is in it.
  for (std::string text : {"{not json", R"({"owned": "RemoveAds"})", "[1]", R"({"owned": ["RemoveAds", 1]})"}) {
    Write(file, text);
    LogCapture log;
    store.Initialize({"RemoveAds"});
    EXPECT_TRUE(log.Has("is damaged", LogLevel::Error)) << text;
    EXPECT_FALSE(store.IsOwned("RemoveAds")) << text;
    // The first copy ends in ".damaged". After that n has already been raised when it is read, so
    // the names go on with ".damaged-2", ".damaged-3" and ".damaged-4".
    auto aside = file.string() + (n++ ? ".damaged-" + std::to_string(n) : ".damaged");
    EXPECT_EQ(Read(aside), text) << "every damaged copy is kept";
    EXPECT_FALSE(std::filesystem::exists(file));
  }

  // A new purchase writes a whole file again.
  store.onConfirm.Add([](const engine::Product&) {});
  store.Purchase("RemoveAds");
  store.Answer(true);
  // Initialises once more so that ownership has to come from the file just written.
  store.Initialize({"RemoveAds"});
  EXPECT_TRUE(store.IsOwned("RemoveAds"));
}
