/*
 * Tests drag scrolling in two widgets, a vertical ScrollRect and a HorizontalPageScroller, and how
 * they share gestures when one sits inside the other. The fixtures build the tree in SetUp and
 * keep raw pointers into it, which the runtime owns. Input is fed frame by frame because speed at
 * release decides how far a list glides and whether a page turns. Time is then advanced until the
 * motion ends, and the content's position is checked.
 */
#include "engine/tween/TweenManager.h"
#include "engine/ui/HorizontalPageScroller.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

// A 400 × 400 vertical list whose 1200-unit content hangs from its top edge (screen y 1160),
// with a button near the content's top.
json ListNode() {
  // Anchored to the content's top edge, the item's centre is at screen y 1160 - 100 = 1060 while
  // the list is unscrolled.
  json item = ButtonNode("item", {0, -100});
  item["anchor"] = {0.5, 1};
  return {
      {"name", "list"},
      {"size", {400, 400}},
      {"components", {{{"type", "Image"}}, {{"type", "ScrollRect"}, {"content", "content"}, {"horizontal", false}}}},
      {"children",
       {{{"name", "content"},
         {"anchor", {0.5, 1}},
         {"pivot", {0.5, 1}},
         {"size", {400, 1200}},
         {"children", {item}}}}}};
}

class UiScroll : public UiTest {
 protected:
  void SetUp() override {
    Build(TapCanvas({ListNode()}));
    scroll = rt.Find("ui/list")->GetComponent<ScrollRect>();
    content = rt.Find("ui/list/content");
  }
  ScrollRect* scroll = nullptr;
  Node* content = nullptr;
};

TEST_F(UiScroll, DragMovesTheContentAlongItsAxisWithoutClicking) {
  int& clicks = Clicks("ui/list/content/item");
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1) << "starts at the top";

  // The finger moves 60 sideways and 300 up. The glide after release can add to the 300, hence the
  // lower bound below.
  Drag({540, 1060}, {600, 1360}, 5);  // on the item, up and a little sideways
  rt.AdvanceSeconds(1);               // let it come to rest
  EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0) << "horizontal scrolling is off";
  EXPECT_GE(content->AnchoredPosition().y, 300);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiScroll, ContentStopsAtItsEnds) {
  Drag({540, 900}, {540, 3000}, 4);  // far beyond the bottom end
  // The content can travel 1200 - 400 = 800, so a drag of 2100 is cut off there.
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 800);
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0);
  // The fast release must not carry the content past its end afterwards.
  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 800);

  Drag({540, 1100}, {540, -2000}, 4);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
}

TEST_F(UiScroll, ReleaseGlidesOnAndComesToRest) {
  input().PointerDown({540, 800});
  rt.Frame();
  for (int i = 1; i <= 3; ++i) {
    // Three steps of 40 make 120 in all, and the release comes at the same point as the last move.
    // Anything beyond 120 is therefore glide.
    input().PointerMove({540, 800.f + 40 * i});
    rt.Frame();
  }
  input().PointerUp({540, 920});
  rt.Frame();
  float released = content->AnchoredPosition().y;
  EXPECT_GT(released, 120) << "moved on in the frame of the release";
  EXPECT_GT(scroll->Velocity().y, 0);
  rt.AdvanceSeconds(0.2);
  float gliding = content->AnchoredPosition().y;
  EXPECT_GT(gliding, released);
  rt.AdvanceSeconds(5);
  // The speed must reach exactly zero, not just become small, or the content would creep on for
  // ever.
  EXPECT_EQ(scroll->Velocity().y, 0);
  float rest = content->AnchoredPosition().y;
  EXPECT_GT(rest, gliding);
  EXPECT_LE(rest, 800);
  rt.Frame();
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, rest);
}

TEST_F(UiScroll, CrossAxisDragIsNotTaken) {
  // The list scrolls only vertically, so 360 pixels sideways must leave both axes alone.
  Drag({540, 1000}, {900, 1000}, 4);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0);
}

TEST_F(UiScroll, NormalizedPositionSetsTheContent) {
  scroll->NormalizedPosition({0, 0});
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 800);
  // Position 1 is the top and 0 the bottom, so 0.25 gives (1 - 0.25) * 800 = 600.
  scroll->NormalizedPosition({0, 0.25f});
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600);
  // Values outside 0 to 1 are clamped, so 7 counts as 1, the top.
  scroll->NormalizedPosition({0, 7});
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
}

// Three full-screen pages side by side; page 1 holds a button and the vertical list.
class UiPages : public UiTest {
 protected:
  void SetUp() override {
    json pages = json::array();
    for (int i = 0; i < 3; ++i)
      pages.push_back({{"name", "page" + std::to_string(i)},
                       {"pos", {1080 * i, 0}},
                       {"size", {1080, 1920}},
                       {"components", {{{"type", "Image"}}}}});
    // With page 1 centred, its button lies at screen y 1560 and its list between 760 and 1160.
    // Swipes at y 300 miss both.
    pages[1]["children"] = {ButtonNode("button", {0, 600}), ListNode()};
    Build(TapCanvas({{{"name", "pages"},
                      {"stretch", true},
                      {"components", {{{"type", "HorizontalPageScroller"}, {"content", "content"}}}},
                      {"children", {{{"name", "content"}, {"size", {1080, 1920}}, {"children", pages}}}}}}));
    scroller = rt.Find("ui/pages")->GetComponent<HorizontalPageScroller>();
    content = rt.Find("ui/pages/content");
    scroller->OnSelectionPageChanged.Add([this](int page) { changes.push_back(page); });
    // The listener is added before this first frame, so a page change announced during start-up
    // would show in the list.
    rt.Frame();
  }

  // A slow swipe by dx that holds still before letting go.
  void SlowSwipe(float dx) {
    Vec2 from{540, 300}, to{540 + dx, 300};
    input().PointerDown(from);
    rt.Frame();
    for (int i = 1; i <= 20; ++i) {
      input().PointerMove(from + (to - from) * (i / 20.f));
      rt.Frame();
    }
    // Holding still lets the swipe's speed die away, so the nearest page decides and not the
    // flick.
    rt.AdvanceSeconds(0.3);
    input().PointerUp(to);
    rt.Frame();
  }
  float ContentX() const { return content->LocalPosition().x; }

  HorizontalPageScroller* scroller = nullptr;
  Node* content = nullptr;
  std::vector<int> changes;
};

TEST_F(UiPages, SlowSwipeSnapsToTheNearestPage) {
  ASSERT_EQ(scroller->Pages().size(), 3u);
  // 432 of 1080 pixels is less than half a page, so the content returns to page 0 and no change is
  // announced.
  SlowSwipe(-0.4f * 1080);
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_TRUE(changes.empty());

  // 648 pixels is past the halfway mark at 540, so page 1 is nearer.
  SlowSwipe(-0.6f * 1080);
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(ContentX(), -1080);
  EXPECT_EQ(scroller->CurrentPage(), 1);
  EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(UiPages, QuickFlickTurnsOnePageWithoutClicking) {
  int& clicks = Clicks("ui/pages/content/page1/button");
  // 160 pixels is far below half a page. Only the speed of three frames can turn the page.
  Drag({540, 300}, {540 - 160, 300}, 3);
  EXPECT_EQ(changes, std::vector<int>{1}) << "announced as the snap starts";
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(ContentX(), -1080);

  Drag({540, 1560}, {540 + 160, 1560}, 3);  // starts on page 1's button
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  EXPECT_EQ(clicks, 0);

  Drag({540, 300}, {540 + 160, 300}, 3);  // nothing before the first page
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(UiPages, HorizontalSwipeOnAVerticalListTurnsThePage) {
  // The page number and the content's position are set separately, so both must agree before the
  // drags begin.
  scroller->CurrentPage(1);
  content->LocalPosition({-1080, 0, 0});
  Node* listContent = rt.Find("ui/pages/content/page1/list/content");

  Drag({540, 1000}, {540, 1200}, 4);  // vertical: the list scrolls
  rt.AdvanceSeconds(1);
  EXPECT_GT(listContent->AnchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(ContentX(), -1080);

  // The inner list refuses sideways drags, so the gesture goes on to the pager around it.
  Drag({540, 1000}, {340, 1000}, 3);  // horizontal: the pager turns
  rt.AdvanceSeconds(0.3);
  EXPECT_EQ(scroller->CurrentPage(), 2);
  EXPECT_FLOAT_EQ(ContentX(), -2160);
}

TEST_F(UiPages, LeavesTheContentAloneWithoutADrag) {
  scroller->CurrentPage(2);
  scroller->StartingPage(2);
  // The tween moves the content by itself. The scroller must neither pull against it nor announce
  // the page set from code.
  DOLocalMoveX(content, -2160, 0.5f);
  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(ContentX(), -2160);
  EXPECT_TRUE(changes.empty());

  // -700 lies between two pages and is nearer to page 1, so a scroller that snapped without a drag
  // would move it to -1080.
  content->LocalPosition({-700, 0, 0});  // anywhere, set by someone else
  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(ContentX(), -700);
}

TEST_F(UiPages, StartsOnTheStartingPageAndScalesWithPageStep) {
  json desc = {
      {"name", "pager"},
      {"size", {1000, 500}},
      {"components",
       {{{"type", "HorizontalPageScroller"}, {"content", "content"}, {"startingPage", 2}, {"pageStep", 0.5}}}},
      {"children", {{{"name", "content"}, {"children", {{{"name", "a"}}, {{"name", "b"}}, {{"name", "c"}}}}}}}};
  // SetUp has already built a root named "ui", so this one is renamed to keep its paths distinct.
  Build(TapCanvas({desc}))->Name("other");
  auto* pager = rt.Find("other/pager")->GetComponent<HorizontalPageScroller>();
  rt.Frame();
  EXPECT_EQ(pager->CurrentPage(), 2);
  // One page step is the pager's width times pageStep, 1000 * 0.5 = 500, so page 2 sits at -2 *
  // 500. The pages' own sizes are not given and do not matter.
  EXPECT_FLOAT_EQ(pager->PageX(2), -1000);
  EXPECT_FLOAT_EQ(rt.Find("other/pager/content")->LocalPosition().x, -1000);
}

}  // namespace
