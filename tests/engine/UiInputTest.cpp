/*
 * The tests build small canvases from JSON, feed taps or raw pointer events to the runtime's
 * input, and read click counters, hit-test answers or tap results. Canvases cover a 1080 × 1920
 * screen at scale 1, so a button at pos (0, 0) is centred on (540, 960). Input takes effect when a
 * frame runs, which TapAt does itself and the tests with raw events do by hand. Clicks needs its
 * node to exist, so it follows Build, and it adds another listener on each call, so a test calls
 * it once per button and keeps the reference.
 */
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class UiInput : public UiTest {};

// Buttons are 200 wide by default, so a spans x 440 to 640 and b spans 490 to 690. The tap at 565
// lies in both, while 450 lies only in a.
TEST_F(UiInput, TapReachesTheLaterSiblingWhereButtonsOverlap) {
  Build(TapCanvas({ButtonNode("a", {0, 0}), ButtonNode("b", {50, 0})}));
  int& a = Clicks("ui/a");
  int& b = Clicks("ui/b");
  TapAt({540 + 25, 960});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);

  // Sibling order must count at tap time, not at build time: moving a to the end puts it above b
  // without a rebuild.
  rt.Find("ui/a")->SetAsLastSibling();
  TapAt({540 + 25, 960});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  TapAt({540 - 90, 960});  // only a is there
  EXPECT_EQ(a, 2);
}

// The raised button comes first among its siblings, so hierarchy order alone would give the tap to
// plain. Its nested canvas with order 10 has to outrank that.
TEST_F(UiInput, HigherSortingOrderWinsOverHierarchyOrder) {
  json raised = ButtonNode("raised", {0, 0});
  raised["components"].push_back({{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 10}});
  raised["components"].push_back({{"type", "GraphicRaycaster"}});  // its own layer needs its own
  Build(TapCanvas({raised, ButtonNode("plain", {0, 0})}));
  // A second root canvas drawn below the first one although it is built later.
  json lowCanvas = TapCanvas({ButtonNode("low", {0, 0})}, -5);
  // TapCanvas names each root "ui", so the second root needs another name for its path to be
  // found.
  lowCanvas["name"] = "low ui";
  Build(lowCanvas);
  int& raisedClicks = Clicks("ui/raised");
  int& plainClicks = Clicks("ui/plain");
  int& lowClicks = Clicks("low ui/low");

  TapAt({540, 960});
  EXPECT_EQ(raisedClicks, 1);
  EXPECT_EQ(plainClicks + lowClicks, 0);

  // With order 10 out of the way, plain on the canvas of order 0 still beats low on the canvas of
  // order -5.
  rt.Find("ui/raised")->SetActive(false);
  TapAt({540, 960});
  EXPECT_EQ(plainClicks, 1);
  EXPECT_EQ(lowClicks, 0);
}

TEST_F(UiInput, OverlayBlocksWhatLiesBeneathUnlessItLetsTapsThrough) {
  Build(TapCanvas({ButtonNode("button", {0, 0}),
                   {{"name", "overlay"}, {"stretch", true}, {"components", {{{"type", "Image"}, {"alpha", 0}}}}},
                   {{"name", "label"}, {"size", {400, 400}}, {"components", {{{"type", "Text"}, {"text", "hola"}}}}}}));
  int& clicks = Clicks("ui/button");
  Node* overlay = rt.Find("ui/overlay");

  TapAt({540, 960});
  EXPECT_EQ(clicks, 0) << "a transparent overlay still catches taps";
  EXPECT_EQ(input().HitTest({540, 960}), overlay);

  // Only the image stops being a target. The 400 × 400 label is a later sibling that covers the
  // same point, so this also shows that text does not catch the hit.
  overlay->GetComponent<Image>()->RaycastTarget(false);
  EXPECT_EQ(input().HitTest({540, 960}), rt.Find("ui/button")) << "the label on top lets taps through";
  TapAt({540, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, CanvasWithoutTapReceiverNeitherReceivesNorBlocks) {
  Build(TapCanvas({ButtonNode("button", {0, 0})}));
  // Drawn above (a flying coin), but its canvas has no tap receiver.
  Build({{"name", "coins"},
         {"components", {{{"type", "Canvas"}, {"sortingOrder", 500}}}},
         {"children", {ButtonNode("coin", {0, 0})}}});
  int& clicks = Clicks("ui/button");
  // Counting clicks on the coin too tells a tap that passed through from one that was delivered
  // twice.
  int& coinClicks = Clicks("coins/coin");
  TapAt({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(coinClicks, 0);
}

TEST_F(UiInput, ChildGraphicClicksItsButtonAndDisabledButtonsPassToTheirParent) {
  json row = ButtonNode("row", {0, 0}, {600, 200});
  json icon = ButtonNode("icon", {0, 0}, {100, 100});
  // ButtonNode lists the Image first and the Button second, so index 1 is the button. The icon's
  // image stays a target: the hit still lands on the icon, and the click then goes up to the
  // nearest enabled button, the row's.
  icon["components"][1]["enabled"] = false;  // the icon's own button is off
  row["children"] = {icon};
  Build(TapCanvas({row}));
  int& rowClicks = Clicks("ui/row");
  int& iconClicks = Clicks("ui/row/icon");
  TapAt({540, 960});
  EXPECT_EQ(rowClicks, 1);
  EXPECT_EQ(iconClicks, 0);
}

// An enabled button that is not interactable differs from a disabled one: it keeps the tap, and
// neither it nor the button beneath clicks.
TEST_F(UiInput, NonInteractableButtonSwallowsTheTap) {
  json top = ButtonNode("top", {0, 0});
  top["components"][1]["interactable"] = false;
  Build(TapCanvas({ButtonNode("below", {0, 0}), top}));
  int& below = Clicks("ui/below");
  int& topClicks = Clicks("ui/top");
  TapAt({540, 960});
  EXPECT_EQ(below + topClicks, 0);
  rt.Find("ui/top")->GetComponent<Button>()->Interactable(true);
  TapAt({540, 960});
  EXPECT_EQ(topClicks, 1);
}

TEST_F(UiInput, ClickOnReleaseOnlyWhenThePressStaysPut) {
  Build(TapCanvas({ButtonNode("button", {0, 0}, {400, 400})}));
  int& clicks = Clicks("ui/button");
  auto* button = rt.Find("ui/button")->GetComponent<Button>();

  input().PointerDown({540, 960});
  rt.Frame();
  EXPECT_TRUE(button->Pressed());
  EXPECT_EQ(clicks, 0) << "a click comes on release";
  // A shift of 6 and 4 pixels, about 7 in all, still counts as staying put; the 40 pixel move
  // further down does not.
  input().PointerMove({546, 964});
  input().PointerUp({546, 964});
  rt.Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->Pressed());

  // Moving away and back still cancels: the press became a drag (of nothing).
  Drag({540, 960}, {600, 960}, 3);
  input().PointerDown({540, 960});
  input().PointerMove({580, 960});
  input().PointerMove({540, 960});
  input().PointerUp({540, 960});
  rt.Frame();
  EXPECT_EQ(clicks, 1);

  // Released over something else: no click.
  Build(
      {{"name", "cover"}, {"components", {{{"type", "Canvas"}, {"sortingOrder", 1}}, {{"type", "GraphicRaycaster"}}}}});
  input().PointerDown({540, 960});
  // This frame lets the press land on the button while the cover canvas is still empty. The
  // blocker appears only between press and release, so the release finds a different node on top.
  rt.Frame();
  Node* cover = rt.Find("cover")->AddChild("blocker");
  cover->AddComponent<Image>();
  input().PointerUp({540, 960});
  rt.Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, PressedButtonIsDrawnSmallerButHitTestedAtFullSize) {
  Build(TapCanvas({ButtonNode("button", {0, 0}, {200, 100})}));
  int& clicks = Clicks("ui/button");
  // The button spans x 440 to 640, so 638 is inside. Drawn at 95 % its right edge moves to 635 and
  // the point falls outside, yet the release must still click.
  Vec2 nearEdge{540 + 98, 960};
  input().PointerDown(nearEdge);
  rt.Frame();
  DrawList drawn;
  drawn.Build(rt.World());
  ASSERT_EQ(drawn.Items().size(), 1u);
  EXPECT_FALSE(drawn.Items()[0].Contains(nearEdge)) << "drawn at 95 %";
  input().PointerUp(nearEdge);
  rt.Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, TapNodeReportsWhyATapWouldFail) {
  json hiddenByAlpha = ButtonNode("faded", {-300, 600});
  hiddenByAlpha["components"][0]["alpha"] = 0;
  json zeroScale = ButtonNode("squashed", {300, 600});
  zeroScale["scale"] = {0, 1};
  json label = {{"name", "label"}, {"size", {100, 50}}, {"components", {{{"type", "Text"}}}}};
  json labelled = ButtonNode("labelled", {0, -600});
  labelled["children"] = {label};
  // The cover is 300 × 150 over a 200 × 100 button at the same place, so no point of the button
  // stays free. The offscreen one is centred at x 1440 and starts at 1340, past the screen's 1080.
  Build(TapCanvas({ButtonNode("ok", {0, 0}),
                   ButtonNode("covered", {0, 300}),
                   {{"name", "cover"}, {"pos", {0, 300}}, {"size", {300, 150}}, {"components", {{{"type", "Image"}}}}},
                   hiddenByAlpha,
                   zeroScale,
                   ButtonNode("offscreen", {900, 0}),
                   labelled,
                   {{"name", "closed"}, {"active", false}, {"children", {ButtonNode("inside", {0, 0})}}}}));
  Build({{"name", "deaf"}, {"components", {{{"type", "Canvas"}}}}, {"children", {ButtonNode("button", {300, -300})}}});

  // The expected blocker is given as a path and looked up per case; null means that no blocker may
  // be reported.
  struct Case {
    const char* path;
    TapStatus status;
    const char* onTop;
  } cases[] = {
      {"ui/ok", TapStatus::Ok, nullptr},
      {"ui/labelled/label", TapStatus::Ok, nullptr},  // the label's button takes the tap
      {"ui/covered", TapStatus::Blocked, "ui/cover"},
      {"ui/faded", TapStatus::Hidden, nullptr},
      {"ui/squashed", TapStatus::Hidden, nullptr},
      {"ui/offscreen", TapStatus::Hidden, nullptr},
      {"ui/closed/inside", TapStatus::Inactive, nullptr},
      {"deaf/button", TapStatus::NoReceiver, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TapResult r = input().TapNode(rt.Find(c.path));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.onTop, c.onTop ? rt.Find(c.onTop) : nullptr);
  }
  // A null node gets an ordinary status, so the result of a failed Find can be passed in directly.
  EXPECT_EQ(input().TapNode(nullptr).status, TapStatus::Inactive);
}

TEST_F(UiInput, TapNodeQueuesTheTapForTheNextFrame) {
  Build(TapCanvas({ButtonNode("ok", {100, 200})}));
  int& clicks = Clicks("ui/ok");
  ASSERT_TRUE(input().TapNode(rt.Find("ui/ok")));
  EXPECT_EQ(clicks, 0);
  rt.Frame();
  EXPECT_EQ(clicks, 1);
  // The second frame shows that a queued tap is used up by the first.
  rt.Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, ListenerThatDestroysItsButtonIsSafe) {
  Build(TapCanvas({ButtonNode("once", {0, 0})}));
  Node* once = rt.Find("ui/once");
  int clicks = 0;
  once->GetComponent<Button>()->AddListener([&clicks, once] {
    ++clicks;
    Node::Destroy(once);
  });
  // Both taps are queued before the frame, so the second is handled after the first click has
  // already marked the node for destruction. It must not reach the listener again.
  input().Tap({540, 960});
  input().Tap({540, 960});  // same frame: the node is on its way out
  rt.Frame();
  TapAt({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(rt.Find("ui/once"), nullptr);
}

// Handlers added with AddListener pile up, while SetListener clears added and set ones alike.
// Recording names instead of a count shows which handler survived.
TEST_F(UiInput, SetListenerReplacesEveryEarlierHandler) {
  Build(TapCanvas({ButtonNode("ok", {0, 0})}));
  auto* button = rt.Find("ui/ok")->GetComponent<Button>();
  std::vector<std::string> ran;
  button->AddListener([&ran] { ran.push_back("added"); });
  button->SetListener([&ran] { ran.push_back("first"); });
  button->SetListener([&ran] { ran.push_back("second"); });
  TapAt({540, 960});
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

}  // namespace
