/*
 * Operates the settings pop-up as a player would, by taps and the back key, and checks its marks,
 * stored preferences, click sounds, opened addresses and alerts. The constructor puts a scripted
 * store and a recording alert in place before the window is built, and keeps raw pointers to both
 * for the tests. Most tests begin with Open, which shows the window and waits until it has
 * appeared.
 */
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "engine/platform/Purchasing.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Text.h"
#include "game/core/ApplicationModel.h"
#include "game/settings/SettingPageController.h"

using game::SettingPageController;

namespace {

// The real settings pop-up in the home canvas, a store whose restore answers as set, and the
// alerts recorded.
class SettingPageTest : public DialogsTest {
 protected:
  SettingPageTest() {
    auto scripted = std::make_unique<engine::ScriptedPurchasing>();
    store = scripted.get();
    engine::Purchasing::Install(std::move(scripted));
    auto recorded = std::make_unique<engine::RecordingAlert>();
    alerts = recorded.get();
    engine::Services::SetAlert(std::move(recorded));
    window = engine::Layouts::Instantiate("settings_pop", canvas);
  }
  // Runs before the base fixture's destructor, so the store and the alert are taken out while the
  // rest of the test world still stands.
  ~SettingPageTest() override {
    engine::Purchasing::Install(nullptr);
    engine::Services::SetAlert(nullptr);
  }

  void Open() {
    SettingPageController::Show();
    rt.AdvanceSeconds(kShown);
    // Discards what was played while opening, so a later check sees just the sounds of the test's
    // own taps.
    Sounds();
  }
  engine::Node* Content(const std::string& path) const { return window->Find("content/" + path); }
  bool Visible(const char* mark) const { return Content(std::string("sound row/sound/") + mark)->ActiveSelf(); }

  engine::Node* window = nullptr;
  engine::ScriptedPurchasing* store = nullptr;
  engine::RecordingAlert* alerts = nullptr;
};

TEST_F(SettingPageTest, ShowsOnDemandWithTheVersion) {
  ASSERT_NE(SettingPageController::Instance(), nullptr);
  EXPECT_FALSE(window->ActiveSelf());
  Open();
  EXPECT_TRUE(window->ActiveInHierarchy());
  EXPECT_EQ(Content("version")->GetComponent<engine::Text>()->GetText(), "- Versión: 1.0.0 -");
  EXPECT_EQ(Content("title")->GetComponent<engine::Text>()->GetText(), "Ajustes");
}

TEST_F(SettingPageTest, TheSoundSwitchIsHeardOnlyWhenSwitchedOn) {
  Open();
  EXPECT_TRUE(Visible("on"));
  EXPECT_FALSE(Visible("off"));

  Tap(Content("sound row/sound"));
  EXPECT_TRUE(Visible("off"));
  EXPECT_FALSE(Visible("on"));
  EXPECT_EQ(engine::Prefs::Store().GetInt("SoundSwitch", -1), 0);
  // The new setting must apply before the click is played: switching off is silent, while
  // switching on below is heard.
  EXPECT_TRUE(Sounds().empty()) << "no click once the sound is off";

  Tap(Content("sound row/sound"));
  EXPECT_TRUE(Visible("on"));
  EXPECT_FALSE(Visible("off"));
  EXPECT_EQ(engine::Prefs::Store().GetInt("SoundSwitch", -1), 1);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});
}

TEST_F(SettingPageTest, EachOpeningReadsTheSoundSettingAgain) {
  Open();
  Tap(Content("close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(window->ActiveSelf());
  // The setting changes behind the closed window, so marks kept from the first opening would still
  // say on.
  game::ApplicationModel::sound(false);
  Open();
  EXPECT_TRUE(Visible("off"));
  EXPECT_FALSE(Visible("on"));
}

TEST_F(SettingPageTest, VibrationDoesNothing) {
  Open();
  Tap(Content("vibration row/vibration"));
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(Content("vibration row/vibration/on")->ActiveSelf()) << "haptics are always on";
}

TEST_F(SettingPageTest, ContactOpensTheFeedbackMail) {
  Open();
  Tap(Content("contact"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_TRUE(
      Opened()[0].starts_with("mailto:soporte@lumo.example?subject=Comentarios%20y%20sugerencias%2FLumo&body="));
}

TEST_F(SettingPageTest, ARestoreThatCompletesAlertsAndAFailedOneIsSilent) {
  Open();
  Tap(Content("restore"));
  EXPECT_EQ(store->restores, 1);
  // TakeShown also empties the record, so the check after the failed restore cannot be answered by
  // this first alert.
  EXPECT_EQ(alerts->TakeShown(),
            (std::vector<engine::RecordingAlert::Entry>{{"¡Listo!", "Tus compras se han restaurado."}}));
  store->restoreSucceeds = false;
  Tap(Content("restore"));
  EXPECT_EQ(store->restores, 2);
  EXPECT_TRUE(alerts->Shown().empty());
  // The sounds were not collected in between: one click for each tap, whether or not the restore
  // succeeded.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"button", "button"}));
}

TEST_F(SettingPageTest, CloseAndTheBackKeyHideIt) {
  // The second pass reopens the window that the first one closed, so hiding must leave it fit to
  // be shown again.
  for (bool byBackKey : {false, true}) {
    Open();
    if (byBackKey)
      ASSERT_TRUE(engine::BackHandler::GoBack());
    else
      Tap(Content("close"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});
    // Hiding takes time; the node turns inactive after the wait, not at the tap.
    rt.AdvanceSeconds(kHidden);
    EXPECT_FALSE(window->ActiveSelf()) << "back key " << byBackKey;
  }
}

}  // namespace
