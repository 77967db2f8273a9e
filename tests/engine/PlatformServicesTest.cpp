#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Services.h"

using namespace engine;

namespace {

class PlatformServices : public ::testing::Test {
 protected:
  // Services outlives each test, so both slots are reset here, or recorded calls would leak into
  // the next test.
  void TearDown() override {
    Services::SetAnalytics(nullptr);
    Services::SetShare(nullptr);
  }
};

TEST_F(PlatformServices, RecordingAnalyticsKeepsEventsWithTheirParametersInOrder) {
  auto* sink = dynamic_cast<RecordingAnalytics*>(&Services::Analytics());
  ASSERT_NE(sink, nullptr) << "the default sink records";
  AnalyticsParams params{{"level", int64_t(7)}, {"word", std::string("ÑU")}, {"time", 12.5}, {"hint", true}, {"x", {}}};
  Services::Analytics().LogEvent("level_win", params);
  Services::Analytics().LogEvent("shop_open", {});
  Services::Analytics().SetUserProperty("coins", "250");
  Services::Analytics().SetUserProperty("coins", "180");

  EXPECT_EQ(sink->Events(), (std::vector<RecordingAnalytics::Event>{{"level_win", params}, {"shop_open", {}}}));
  EXPECT_EQ(sink->TakeEvents().size(), 2u);
  EXPECT_TRUE(sink->Events().empty()) << "taken events are forgotten";
  // Unlike events, a property keeps only its last value, 180 here, and taking the events does not
  // clear it.
  EXPECT_EQ(sink->UserProperties(), (std::map<std::string, std::string>{{"coins", "180"}}));

  Services::SetAnalytics(nullptr);
  EXPECT_NE(&Services::Analytics(), sink) << "installing null brings a fresh recording sink";
  EXPECT_NE(dynamic_cast<RecordingAnalytics*>(&Services::Analytics()), nullptr);
}

TEST_F(PlatformServices, RecordingShareSheetRemembersEachRequest) {
  auto recording = std::make_unique<RecordingShareSheet>();
  // The pointer is taken before the move, because Services owns the sheet afterwards. It may be
  // used until TearDown replaces the sheet.
  auto* share = recording.get();
  Services::SetShare(std::move(recording));
  Services::Share().ShareScreenshot("12", "¿Qué palabra es?", "Lumo");
  Services::Share().ShareScreenshot("12", "otra vez", "");
  EXPECT_EQ(share->Requests(),
            (std::vector<RecordingShareSheet::Request>{{"12", "¿Qué palabra es?", "Lumo"}, {"12", "otra vez", ""}}));
}

}  // namespace
