/*
 * Checks the manager that stands between callers who buy or restore and the store service. The
 * scripted store completes a purchase when a test calls Finish, or at once when its next answer is
 * set beforehand. One purchase can be pending at a time: Purchase keeps the product and the
 * callback, and a result for that product is handed over and clears both. Results for other
 * products reach no caller, but a successful RemoveAds still takes effect.
 */
#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "support/LogCapture.h"

using engine::LogLevel;
using Result = std::pair<bool, std::string>;

namespace {

constexpr const char* kNoCaller = "don't know who has invoked it";

class GlueTest : public EconomyTest {
 protected:
  // Installs the scripted store before a test first calls Glue(), so the manager starts against
  // it.
  GlueTest() : store(InstallScripted()) {}
  engine::ScriptedPurchasing& store;
};

}  // namespace

TEST_F(GlueTest, StartsTheServiceWithTheWholeCatalogue) {
  Glue();
  EXPECT_EQ(store.initialized.size(), 13u);
  EXPECT_EQ(store.initialized.front(), "240 Coins");
  EXPECT_EQ(store.initialized.back(), "Mega Bundle1");
}

TEST_F(GlueTest, StartUpRemovesAdsOnlyWhenTheStoreOwnsRemoveAds) {
  struct Case {
    bool owned, initSucceeds, removed;
  };
  // In the last case the store owns RemoveAds but fails to start, and ads stay: ownership counts
  // only after a successful start.
  for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    // Preferences, runtime and store are renewed before Glue(), so ads removed in one case do not
    // carry over to the next. The local s is used because the fixture's reference still belongs to
    // the earlier store.
    engine::Prefs::Install(nullptr);
    NewRuntime();
    auto& s = InstallScripted();
    if (c.owned) s.owned.insert("RemoveAds");
    s.initSucceeds = c.initSucceeds;
    Glue();
    EXPECT_EQ(AdsRemoved(), c.removed) << "owned " << c.owned << ", init " << c.initSucceeds;
  }
}

TEST_F(GlueTest, EachResultReachesItsCallerOnceAndIsThenForgotten) {
  for (bool success : {true, false}) {
    Results results;
    Glue().Purchase("500 Coins", results.Callback());
    EXPECT_EQ(Glue().PendingProduct(), "500 Coins");
    store.Finish("500 Coins", success);
    EXPECT_EQ(results.got, (std::vector<Result>{{success, "500 Coins"}}));
    EXPECT_FALSE(Glue().purchaseCallback);
    EXPECT_FALSE(Glue().PendingProduct());

    LogCapture log;
    store.Finish("500 Coins", true);  // a late repeat of the same completion
    EXPECT_EQ(results.got.size(), 1u) << "granted twice";
    EXPECT_TRUE(log.Has(kNoCaller, LogLevel::Error));
  }
}

TEST_F(GlueTest, AnUnrequestedCompletionGrantsNothingButAdRemoval) {
  struct Case {
    const char* product;
    bool removesAds;
  };
  // Starts the manager, since no purchase in this test would do so before the completions arrive.
  Glue();
  for (Case c : {Case{"RemoveAds", true}, Case{"500 Coins", false}}) {
    engine::Prefs::Install(nullptr);
    LogCapture log;
    store.Finish(c.product, true);
    EXPECT_EQ(AdsRemoved(), c.removesAds) << c.product;
    EXPECT_TRUE(
        log.Has(std::string(kNoCaller) + ", this should never happen? product name is :" + c.product, LogLevel::Error));
    EXPECT_TRUE(log.Has("we have allready protected it", LogLevel::Error));
    EXPECT_TRUE(log.Has(std::string("purchase complete :") + c.product, LogLevel::Info));
  }
  store.Finish("500 Coins", false);  // a failure with no caller is dropped quietly
}

TEST_F(GlueTest, AResultForAnotherProductDoesNotReachThePendingCaller) {
  Results results;
  Glue().Purchase("500 Coins", results.Callback());
  store.Finish("RemoveAds", true);  // from a restore, say
  // A failure for another product must leave the pending purchase alone too, or the 500 Coins
  // result below would find no caller.
  store.Finish("240 Coins", false);
  EXPECT_TRUE(results.got.empty());
  EXPECT_TRUE(AdsRemoved());
  store.Finish("500 Coins", true);
  EXPECT_EQ(results.got, (std::vector<Result>{{true, "500 Coins"}}));
}

TEST_F(GlueTest, ASecondPurchaseWhileOneIsPendingIsRefusedAtOnce) {
  Results first, second;
  Glue().Purchase("500 Coins", first.Callback());
  LogCapture log;
  Glue().Purchase("2600 Coins", second.Callback());
  // The refused caller hears its own product name with false, while the first purchase stays
  // pending.
  EXPECT_EQ(second.got, (std::vector<Result>{{false, "2600 Coins"}}));
  EXPECT_TRUE(log.Has("refused"));
  EXPECT_EQ(store.requests, (std::vector<std::string>{"500 Coins"})) << "the store is not asked";

  store.Finish("500 Coins", true);
  EXPECT_EQ(first.got, (std::vector<Result>{{true, "500 Coins"}}));
  EXPECT_EQ(second.got.size(), 1u);
  Glue().Purchase("2600 Coins", second.Callback());  // free again
  EXPECT_EQ(store.requests.size(), 2u);
}

TEST_F(GlueTest, AnAnswerGivenAtOnceStillReachesTheCaller) {
  Results results;
  // The store now answers while Purchase is still running, so the callback has to be kept before
  // the store is asked.
  store.next = true;
  Glue().Purchase("Great Deal1", results.Callback());
  EXPECT_EQ(results.got, (std::vector<Result>{{true, "Great Deal1"}}));
}

TEST_F(GlueTest, HearsNoResultsWhileDisabled) {
  Results results;
  Glue().Purchase("500 Coins", results.Callback());
  Glue().GetNode()->SetActive(false);
  // This result is lost, not queued, but the purchase stays pending: the same completion after
  // enabling again reaches the caller once.
  store.Finish("500 Coins", true);
  EXPECT_TRUE(results.got.empty());
  Glue().GetNode()->SetActive(true);
  store.Finish("500 Coins", true);
  EXPECT_EQ(results.got.size(), 1u);
}

TEST_F(GlueTest, RestoreAlertsOnlyOnSuccessAndCallsBackOnce) {
  for (bool success : {true, false}) {
    // Clears what the previous round showed, so the comparison below sees this round's alerts
    // alone.
    alerts->TakeShown();
    store.restoreSucceeds = success;
    int calls = 0;
    Glue().Restore([&calls] { ++calls; });
    // The callback runs after a failed restore as well; the alert is what tells the two outcomes
    // apart.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Glue().restoreCallback);
    std::vector<engine::RecordingAlert::Entry> expected;
    if (success) expected = {{"¡Listo!", "Tus compras se han restaurado."}};
    EXPECT_EQ(alerts->Shown(), expected);
  }
  Glue().Restore();  // the settings page gives no callback
  // Two restores from the loop and the one without a callback.
  EXPECT_EQ(store.restores, 3);
}
