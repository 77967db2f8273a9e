/*
 * Drives the alert pop-up through the global alert service and checks what reaches the screen. The
 * fixture instantiates the prefab as a root of its own and puts a clickable button on a lower
 * canvas. The tests call Show on the service, advance the runtime's clock past the entrance or
 * exit, then read the texts, the queue length and the button's click count. Time has to be
 * advanced between steps, because a queued alert appears only after the exit of the one before it.
 */
#include <string>

#include "SettingsFixture.h"
#include "engine/platform/Services.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/settings/AlertDialog.h"

namespace {

// The real alert prefab as its own root, as the scenes place it, over a button of the coin
// flights' layer, the highest beneath it.
class AlertDialogTest : public SettingsTest {
 protected:
  // The button's canvas sorts at 500 and the alert's at 600, so the alert wins a tap only while
  // its window is active. The listener captures this, so the count belongs to the one fixture
  // object of the running test.
  AlertDialogTest() {
    root = engine::Layouts::Instantiate("alert");
    dialog = root->GetComponent<game::AlertDialog>();
    auto* layer = engine::Layouts::Build(
        {{"name", "coins layer"},
         {"stretch", true},
         {"components",
          {{{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 500}}, {{"type", "GraphicRaycaster"}}}},
         {"children",
          {{{"name", "button"},
            {"size", {300, 300}},
            {"components", {{{"type", "Image"}, {"sprite", "white"}}, {{"type", "Button"}}}}}}}},
        canvas);
    beneath = layer->Find("button");
    beneath->GetComponent<engine::Button>()->AddListener([this] { ++beneathClicks; });
  }

  // The child name is appended to the content path, so "title" reads window/content/title. A
  // missing child or Text would be dereferenced as null.
  std::string Shown(const char* child) const {
    return root->Find(std::string("window/content/") + child)->GetComponent<engine::Text>()->GetText();
  }
  // Looks at the window below the root, since the root has to stay alive to receive Show while
  // nothing is displayed.
  bool OnScreen() const { return root->Find("window")->ActiveInHierarchy(); }
  void TapOk() { Tap(root->Find("window/content/ok")); }

  engine::Node* root = nullptr;
  game::AlertDialog* dialog = nullptr;
  engine::Node* beneath = nullptr;
  int beneathClicks = 0;
};

TEST_F(AlertDialogTest, IsTheAlertServiceWhileItLives) {
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(root->GetComponent<engine::Canvas>()->SortingOrder(), 600);
  EXPECT_FALSE(OnScreen());
  engine::Services::Alert().Show("¡Listo!", "Tus compras se han restaurado.");
  EXPECT_TRUE(OnScreen());
  EXPECT_EQ(Shown("title"), "¡Listo!");
  EXPECT_EQ(Shown("message"), "Tus compras se han restaurado.");

  // Destruction takes effect by the end of the frame, hence the Frame call before the service is
  // looked at again.
  engine::Node::Destroy(root);
  rt.Frame();
  EXPECT_NE(dynamic_cast<engine::RecordingAlert*>(&engine::Services::Alert()), nullptr) << "the log takes alerts again";
}

// Queue trace: two Shows leave one on screen and Waiting() at 1; OK plus the exit brings up the
// second and Waiting() drops to 0. A third Show made then waits in turn, so two more OKs are
// needed before the screen is empty.
TEST_F(AlertDialogTest, AlertsWaitTheirTurnAndOkClosesEach) {
  engine::Services::Alert().Show("¡Enhorabuena!", "Has conseguido 480 monedas.");
  engine::Services::Alert().Show("¡Lo siento!", "La compra falló");
  rt.AdvanceSeconds(kShown);
  EXPECT_EQ(Shown("title"), "¡Enhorabuena!");
  EXPECT_EQ(dialog->Waiting(), 1u);

  TapOk();
  TapOk();  // a second tap during the exit closes nothing more
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});
  rt.AdvanceSeconds(kHidden);
  EXPECT_TRUE(OnScreen()) << "the next one follows";
  EXPECT_EQ(Shown("title"), "¡Lo siento!");
  EXPECT_EQ(Shown("message"), "La compra falló");
  EXPECT_EQ(dialog->Waiting(), 0u);

  engine::Services::Alert().Show("¡Listo!", "Tus compras se han restaurado.");  // while one shows
  rt.AdvanceSeconds(kShown);
  TapOk();
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(Shown("title"), "¡Listo!");
  TapOk();
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(OnScreen());
  EXPECT_FALSE(dialog->IsShowing());
}

TEST_F(AlertDialogTest, BlocksTapsBeneathUntilItIsClosed) {
  // Proves the button can be reached at first, so the Blocked status further down can only come
  // from the alert.
  ASSERT_TRUE(rt.GetInput().Reach(beneath));
  engine::Services::Alert().Show("¡Lo siento!", "La compra falló");
  rt.AdvanceSeconds(kShown);
  auto reach = rt.GetInput().Reach(beneath);
  EXPECT_EQ(reach.status, engine::TapStatus::Blocked);
  rt.GetInput().Tap(engine::Vec2{540, 960});
  rt.Frame();
  EXPECT_EQ(beneathClicks, 0);

  ASSERT_TRUE(engine::BackHandler::GoBack()) << "the back key is OK";
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(OnScreen());
  Tap(beneath);
  EXPECT_EQ(beneathClicks, 1);
}

}  // namespace
