/*
 * Fills the special-offer pop-up and reads back what its labels show. The fixture builds the
 * pop-up from the offer layout under the canvas, and the tests look its labels up by node path, so
 * a renamed node breaks them as surely as a wrong text. One test formats a price without a dialog,
 * and the last fills a dialog whose node has no labels at all.
 */
#include <limits>
#include <string>

#include "SettingsFixture.h"
#include "engine/ui/Text.h"
#include "game/settings/PromotionDialog.h"
#include "support/LogCapture.h"

using game::PromotionDialog;

namespace {

// The real offer prefab.
class PromotionDialogTest : public SettingsTest {
 protected:
  PromotionDialogTest() {
    engine::Node* pop = engine::Layouts::Instantiate("offer_pop", canvas);
    dialog = pop ? pop->GetComponent<PromotionDialog>() : nullptr;
  }
  std::string Label(const char* path) const {
    auto* text = dialog->GetNode()->Find(path)->GetComponent<engine::Text>();
    return text->GetText();
  }
  bool BadgeShown() const { return dialog->GetNode()->Find("content/once only")->ActiveSelf(); }

  PromotionDialog* dialog = nullptr;
};

}  // namespace

TEST_F(PromotionDialogTest, FillsEveryLabelOfTheOffer) {
  ASSERT_NE(dialog, nullptr);
  dialog->SetPromotionDailog("¡Oferta especial!", 1500, 5, 3, 2.99f, false);
  EXPECT_EQ(Label("content/title"), "¡Oferta especial!");
  EXPECT_EQ(Label("content/coins"), "+ 1500");
  EXPECT_EQ(Label("content/deletes"), "X 5");
  EXPECT_EQ(Label("content/hints"), "X 3");
  EXPECT_EQ(Label("content/purchase/label"), "2,99 €");
  EXPECT_FALSE(BadgeShown());

  // Filling the same dialog again must replace the earlier title and price and bring back the
  // badge hidden by the first call.
  dialog->SetPromotionDailog("¡Gran oferta!", 1000, 1, 1, 0.99f, true);
  EXPECT_EQ(Label("content/title"), "¡Gran oferta!");
  EXPECT_EQ(Label("content/purchase/label"), "0,99 €");
  EXPECT_TRUE(BadgeShown());
}

TEST_F(PromotionDialogTest, APriceThatIsNoNumberIsLeftBlank) {
  LogCapture log;
  EXPECT_EQ(PromotionDialog::PriceText(std::numeric_limits<float>::quiet_NaN()), "");
  EXPECT_TRUE(log.Has("not a price"));
}

TEST_F(PromotionDialogTest, ADialogWithoutLabelsWarnsAndKeepsGoing) {
  engine::Node* bare =
      engine::Layouts::Build({{"name", "bare"}, {"components", {{{"type", "PromotionDialog"}}}}}, canvas);
  LogCapture log;
  bare->GetComponent<PromotionDialog>()->SetPromotionDailog("Oferta", 1, 1, 1, 1, true);
  // Two warnings from one call show that neither missing part ends the filling early.
  EXPECT_TRUE(log.Has("no price label"));
  EXPECT_TRUE(log.Has("no once-only badge"));
}
