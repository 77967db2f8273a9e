/*
 * Tests widgets that react to properties rather than to taps: grid layout, image fill and sprites,
 * text, and the fitting of the root canvas. Most tests build a node from JSON and compare the
 * resulting rectangles or values, some directly and some after a frame. Bad input should leave a
 * usable default and a log line, so LogCapture is started before the step that warns.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteCatalog.h"
#include "support/LogCapture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class UiWidgets : public UiTest {
 protected:
  // The catalogue is shared by the whole process, so sprites registered here would leak into later
  // tests. A destructor also runs when an ASSERT ends the test early.
  ~UiWidgets() override { SpriteCatalog::Clear(); }
};


// A 400 × 300 grid centred on the screen (upper-left corner at screen (340, 1110)) with four
// active children around an inactive one; cells 100 × 50, spacing 10 × 20, padding left 5, top 7.
TEST_F(UiWidgets, GridLaysOutActiveChildrenInCells) {
  struct Case {
    const char* constraint;
    int count;
    const char* alignment;
    Vec2 first, last;  // world centres of the first and last active child
  } cases[] = {
      {"FixedColumnCount", 3, "UpperLeft", {395, 1078}, {395, 1008}},
      {"FixedRowCount", 2, "UpperLeft", {395, 1078}, {505, 1008}},
      {"Flexible", 0, "UpperLeft", {395, 1078}, {395, 1008}},  // 3 columns fit
      {"FixedColumnCount", 3, "MiddleCenter", {432.5f, 991.5f}, {432.5f, 921.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.constraint) + " " + c.alignment);
    json children = json::array();
    // c2 is inactive, so c4 is the fourth child that gets a cell.
    for (int i = 0; i < 5; ++i) children.push_back({{"name", "c" + std::to_string(i)}, {"active", i != 2}});
    Node* root = Build(TapCanvas({{{"name", "grid"},
                                   {"size", {400, 300}},
                                   {"components",
                                    {{{"type", "GridLayoutGroup"},
                                      {"cellSize", {100, 50}},
                                      {"spacing", {10, 20}},
                                      {"padding", {{"left", 5}, {"top", 7}}},
                                      {"constraint", c.constraint},
                                      {"constraintCount", c.count},
                                      {"childAlignment", c.alignment}}}},
                                   {"children", children}}}));
    rt.Frame();
    Node* grid = root->Find("grid");
    EXPECT_NEAR(grid->Find("c0")->Position().x, c.first.x, 1e-3);
    EXPECT_NEAR(grid->Find("c0")->Position().y, c.first.y, 1e-3);
    EXPECT_NEAR(grid->Find("c4")->Position().x, c.last.x, 1e-3);
    EXPECT_NEAR(grid->Find("c4")->Position().y, c.last.y, 1e-3);
    EXPECT_EQ(grid->Find("c4")->RectSize(), (Vec2{100, 50}));
    // The grid re-anchors its children to its upper-left corner, whatever their own anchors were.
    EXPECT_EQ(grid->Find("c4")->AnchorMin(), (Vec2{0, 1}));
    // Each case builds another root of the same name, so the old one is removed at once.
    rt.DestroyImmediate(root);
  }
}

TEST_F(UiWidgets, GridRebuildsAtOnceAndSkipsInactiveChildren) {
  Node* grid = rt.CreateRoot("grid");
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->Constraint(GridConstraint::FixedColumnCount);
  layout->ConstraintCount(3);
  for (int i = 0; i < 4; ++i) grid->AddChild("c" + std::to_string(i));
  // Rebuild applies the layout without waiting for a frame.
  layout->Rebuild();
  // With 100 × 100 cells, row two of column one is centred at (50, -150). Once c0 is inactive, c3
  // is third in line and moves to 2 * 100 + 50 = 250 in the first row.
  EXPECT_EQ(grid->Find("c3")->AnchoredPosition(), (Vec2{50, -150})) << "second row";
  grid->Find("c0")->SetActive(false);
  layout->Rebuild();
  EXPECT_EQ(grid->Find("c3")->AnchoredPosition(), (Vec2{250, -50})) << "moves up into the gap";
}

TEST_F(UiWidgets, ImageFillAmountStaysWithinZeroAndOne) {
  Node* root =
      Build({{"name", "bar"}, {"components", {{{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 3}}}}});
  auto* image = root->GetComponent<Image>();
  EXPECT_FLOAT_EQ(image->FillAmount(), 1) << "from the layout";
  for (auto [in, out] : std::vector<std::pair<float, float>>{
           {-1, 0}, {0.25f, 0.25f}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    image->FillAmount(in);
    EXPECT_FLOAT_EQ(image->FillAmount(), out) << in;
  }
}

TEST_F(UiWidgets, FillAmountTweenEndsOnTargetAndDiesWithItsImage) {
  auto* image = rt.CreateRoot("bar")->AddComponent<Image>();
  image->FillAmount(0);
  DOFillAmount(image, 0.5f, 1);
  rt.AdvanceSeconds(0.5);
  EXPECT_GT(image->FillAmount(), 0);
  EXPECT_LT(image->FillAmount(), 0.5f);
  // This makes 1.1 seconds in all, beyond the tween's one second, so the value must be exactly on
  // target.
  rt.AdvanceSeconds(0.6);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);

  DOFillAmount(image, 1, 1);
  // One frame gets the tween under way before its image is destroyed.
  rt.Frame();
  Node::Destroy(image->GetNode());
  rt.AdvanceSeconds(1.1);  // must not touch the freed image
  // The tween must have been removed with its image, not merely have stopped writing to it.
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
}

TEST_F(UiWidgets, NativeSizeAndBorderComeFromTheCatalogue) {
  // The first pair is the sprite's size, the four values after it are its border.
  SpriteCatalog::Register("panel", {{64, 48}, {4, 5, 6, 7}});
  Node* root = Build({{"name", "panel"},
                      {"stretch", true},
                      {"components", {{{"type", "Image"}, {"sprite", "panel"}, {"imageType", "Sliced"}}}}});
  auto* image = root->GetComponent<Image>();
  image->SetNativeSize();
  EXPECT_EQ(root->RectSize(), (Vec2{64, 48}));
  EXPECT_EQ(image->Border(), (SpriteBorder{4, 5, 6, 7}));
  image->Border({1, 1, 1, 1});
  EXPECT_EQ(image->Border(), (SpriteBorder{1, 1, 1, 1})) << "the image's own border wins";

  LogCapture log;
  image->Sprite("missing");
  image->SetNativeSize();
  // An unknown sprite leaves the previous size in place and is named in the log.
  EXPECT_EQ(root->RectSize(), (Vec2{64, 48}));
  EXPECT_TRUE(log.Has("missing"));
}

TEST_F(UiWidgets, MalformedPropertiesFallBackWithAWarning) {
  LogCapture log;
  // Each component carries at least one value of the wrong kind or length. One bad property must
  // cost only itself, so the node, the other components and the valid text still arrive.
  Node* root = Build({{"name", "label"},
                      {"components",
                       {{{"type", "Text"}, {"text", "¡Hola, Ñandú!"}, {"alignment", "Sideways"}, {"fontSize", "big"}},
                        {{"type", "Image"}, {"imageType", 5}, {"border", {1, 2}}, {"color", {"red", 0, 0}}},
                        {{"type", "Button"}, {"enabled", "yes"}}}}});
  ASSERT_NE(root, nullptr);
  auto* text = root->GetComponent<Text>();
  EXPECT_EQ(text->Alignment(), TextAnchor::UpperLeft);
  EXPECT_EQ(text->FontSize(), 40);
  EXPECT_EQ(root->GetComponent<Image>()->Type(), ImageType::Simple);
  EXPECT_EQ(root->GetComponent<Image>()->GetColor(), Color{});
  EXPECT_TRUE(root->GetComponent<Button>()->Enabled());
  EXPECT_TRUE(log.Has("alignment"));
  EXPECT_TRUE(log.Has("imageType"));
  EXPECT_TRUE(log.Has("border"));
  // The warning names both the component and its node, so the faulty layout entry can be found.
  EXPECT_TRUE(log.Has("Button on label"));
  json dump;
  text->Dump(dump);
  EXPECT_EQ(dump["text"], "¡Hola, Ñandú!");
}

TEST_F(UiWidgets, RootCanvasFitsTheScreenAtItsScaleFactor) {
  rt.SetScreen({2160, 3840});
  Node* root = Build({{"name", "ui"},
                      {"components", {{{"type", "Canvas"}, {"scaleFactor", 2}}}},
                      {"children", {{{"name", "corner"}, {"anchor", {1, 1}}, {"size", {0, 0}}}}}});
  auto* canvas = root->GetComponent<Canvas>();
  // The canvas measures in units of two pixels here, so 2160 × 3840 pixels become 1080 × 1920.
  // World positions stay in pixels, as the corner shows.
  EXPECT_EQ(root->RectSize(), (Vec2{1080, 1920}));
  EXPECT_EQ(root->Find("corner")->Position(), (Vec3{2160, 3840, 0}));

  rt.SetScreen({1440, 3200});
  // A new screen size is picked up at the next frame, unlike a new scale factor, which refits
  // directly.
  rt.Frame();
  EXPECT_EQ(root->RectSize(), (Vec2{720, 1600}));
  // The screen size is divided by the factor, so zero cannot be accepted and the old value stays.
  canvas->ScaleFactor(0);
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2) << "refused";
  canvas->ScaleFactor(1);
  EXPECT_EQ(root->RectSize(), (Vec2{1440, 3200})) << "refitted at once";
  EXPECT_EQ(root->Find("corner")->Position(), (Vec3{1440, 3200, 0}));
}

}  // namespace
